// CPU time of the processes a bench started, read from /proc: every descendant of this
// process, sorted into roles by what it runs, so the web engine's own processes can be
// weighed beside the back end and the bridge.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { basename } from 'node:path';

export type ProcessRole = 'renderer' | 'gpu' | 'browser' | 'webProcess' | 'networkProcess' | 'backEnd' | 'bridge';

const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

interface ProcessSample {
  role: ProcessRole;
  ticks: number;
}

function readOrEmpty(read: () => string): string {
  try {
    return read();
  } catch {
    // The process ended between the listing and the read.
    return '';
  }
}

/** Parent pid and utime + stime; the name field is in parentheses and may hold spaces. */
function parseStat(stat: string): { parent: number; ticks: number } | null {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.length < 13) return null;
  return { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
}

function roleOf(pid: number): ProcessRole | null {
  const exe = basename(readOrEmpty(() => readlinkSync(`/proc/${pid}/exe`)));
  // Chromium rewrites its processes' command lines into one space-separated string.
  const args = readOrEmpty(() => readFileSync(`/proc/${pid}/cmdline`, 'utf8')).split(/[\0 ]/);
  if (exe === 'WebKitWebProcess') return 'webProcess';
  if (exe === 'WebKitNetworkProcess') return 'networkProcess';
  if (exe === 'calidra') return 'backEnd';
  if (exe === 'Calidra.SensorBridge') return 'bridge';
  if (args.includes('--type=renderer')) return 'renderer';
  if (args.includes('--type=gpu-process')) return 'gpu';
  if (exe.startsWith('chrom')) return 'browser';
  return null;
}

function sampleDescendants(): Map<number, ProcessSample> {
  const stats = new Map<number, { parent: number; ticks: number }>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = parseStat(readOrEmpty(() => readFileSync(`/proc/${entry}/stat`, 'utf8')));
    if (stat) stats.set(Number(entry), stat);
  }
  const descends = (pid: number): boolean => {
    for (let at = stats.get(pid)?.parent; at !== undefined && at > 1; at = stats.get(at)?.parent) {
      if (at === process.pid) return true;
    }
    return false;
  };
  const samples = new Map<number, ProcessSample>();
  for (const [pid, { ticks }] of stats) {
    if (!descends(pid)) continue;
    const role = roleOf(pid);
    if (role) samples.set(pid, { role, ticks });
  }
  return samples;
}

/** Percent of one core per role over the stretch from `start()` to `stop()`. */
export type CpuShares = Partial<Record<ProcessRole, number>>;

export function startCpuMeasurement(): { stop(): CpuShares } {
  const before = sampleDescendants();
  const started = performance.now();
  return {
    stop() {
      const after = sampleDescendants();
      const seconds = (performance.now() - started) / 1000;
      const shares: CpuShares = {};
      for (const [pid, { role, ticks }] of after) {
        const used = ticks - (before.get(pid)?.ticks ?? 0);
        shares[role] = (shares[role] ?? 0) + (used / CLOCK_TICKS / seconds) * 100;
      }
      return shares;
    },
  };
}
