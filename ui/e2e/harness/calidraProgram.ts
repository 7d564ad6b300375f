// The monitor itself in its browser shell, with the fake sensor bridge installed in the
// program's resource directory (the first place the monitor looks for a bridge) and a
// scenario for the fake to play. See backend/bridge/tests/fake_bridge/README.md.
import { spawn, type ChildProcessByStdio } from 'node:child_process';
import { existsSync } from 'node:fs';
import { copyFile, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Readable } from 'node:stream';
import { fileURLToPath } from 'node:url';
import type { RunningApp } from './runningApp';

/** The C++ build tree; scripts/test names it, a developer's default is build/ at the top. */
const BUILD_DIR = process.env.CALIDRA_BUILD_DIR ?? fileURLToPath(new URL('../../../build', import.meta.url));
const PROGRAM = join(BUILD_DIR, 'calidra');
const FAKE_BRIDGE = join(BUILD_DIR, 'backend', 'bridge', 'fake_sensor_bridge');
const BRIDGE_NAME = 'Calidra.SensorBridge';
const START_TIMEOUT_MS = 30_000;
const STOP_TIMEOUT_MS = 5_000;
const LOG_TAIL = 16_384;

/** True when the program and the fake bridge are built; a named build tree must have them. */
export function programBuilt(): boolean {
  const built = existsSync(PROGRAM) && existsSync(FAKE_BRIDGE);
  if (!built && process.env.CALIDRA_BUILD_DIR !== undefined) {
    throw new Error(`${PROGRAM} or ${FAKE_BRIDGE} is missing: build the targets calidra and fake_sensor_bridge`);
  }
  return built;
}

export const PROGRAM_LOCATION = PROGRAM;

export interface ProgramOptions {
  /** Commands for the fake bridge, one a line. */
  scenario: string;
  /** Launch the bridge through pkexec, which refuses here (no polkit agent), as a user would. */
  elevateBridge?: boolean;
  ownPidNamespace?: boolean;
}

export interface LaunchedProgram {
  child: ChildProcessByStdio<null, Readable, Readable>;
  /** The tail of the diagnostic log. */
  log(): string;
  stop(): Promise<void>;
}

export interface LaunchOptions {
  shellArgs: string[];
  /** Keep DISPLAY, so the program opens its window. */
  keepDisplay?: boolean;
  elevateBridge?: boolean;
  extraEnv?: Record<string, string>;
  /**
   * Run in a PID namespace of its own, where the launch's sweep for stale bridges cannot
   * see, or end, the bridges of other programs running on the machine at the same time.
   */
  ownPidNamespace?: boolean;
}

/** Installs the program and the fake bridge in a fresh prefix and starts it. */
export async function launchProgram(
  scenario: string,
  { shellArgs, keepDisplay = false, elevateBridge = false, extraEnv = {}, ownPidNamespace = false }: LaunchOptions,
): Promise<LaunchedProgram> {
  const prefix = await mkdtemp(join(tmpdir(), 'calidra-program-'));
  const bin = join(prefix, 'bin');
  const resources = join(prefix, 'share', 'calidra');
  await mkdir(bin, { recursive: true });
  await mkdir(resources, { recursive: true });
  await copyFile(PROGRAM, join(bin, 'calidra'));
  await copyFile(FAKE_BRIDGE, join(resources, BRIDGE_NAME));
  await writeFile(join(resources, `${BRIDGE_NAME}.scenario`), scenario);

  // Without a display the program serves its page to a browser instead of opening a window.
  const env = { ...process.env, ...extraEnv };
  if (!keepDisplay) {
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
  }
  delete env.CALIDRA_ELEVATE_BRIDGE;
  // A test that flips Launch on Startup must not write the developer's own autostart entry;
  // the window keeps its local storage there too, so each run starts from the defaults.
  env.XDG_CONFIG_HOME = join(prefix, 'config');
  env.XDG_DATA_HOME = join(prefix, 'data');
  const args = [...shellArgs, ...(elevateBridge ? ['--elevate-bridge'] : [])];
  // Ending unshare ends the program with it (--kill-child).
  const [command, commandArgs] = ownPidNamespace
    ? ['unshare', ['--pid', '--fork', '--mount-proc', '--kill-child', join(bin, 'calidra'), ...args]]
    : [join(bin, 'calidra'), args];
  const child = spawn(command, commandArgs, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.setEncoding('utf8').on('data', (text: string) => (log = (log + text).slice(-LOG_TAIL)));
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
      await exited;
      clearTimeout(timer);
    }
    await rm(prefix, { recursive: true, force: true });
  };
  return { child, log: () => log, stop };
}

/** Starts the program; a start that fails reports the program's diagnostic log. */
export async function startProgram({ scenario, elevateBridge = false, ownPidNamespace = false }: ProgramOptions): Promise<RunningApp> {
  const { child, log, stop } = await launchProgram(scenario, { shellArgs: ['--serve', '--port', '0'], elevateBridge, ownPidNamespace });
  try {
    const url = await new Promise<string>((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error('the program printed no address in time')), START_TIMEOUT_MS);
      child.stdout.setEncoding('utf8').on('data', (text: string) => {
        out += text;
        const match = /Calidra is running at (http:\/\/127\.0\.0\.1:\d+)\//.exec(out);
        if (match) {
          clearTimeout(timer);
          resolve(match[1] as string);
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`the program ended with status ${code}`));
      });
    });
    return { url, close: stop };
  } catch (error) {
    await stop();
    throw new Error(`${(error as Error).message}; its log:\n${log()}`);
  }
}
