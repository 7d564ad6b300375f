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
/** The Linux sensor bridge and what its tests build beside it (the NVML stand-in). */
export const SENSOR_BRIDGE_BUILD_DIR = join(BUILD_DIR, 'sensor-bridge');
const LINUX_BRIDGE = join(SENSOR_BRIDGE_BUILD_DIR, 'Calidra.SensorBridge');
const FIXTURES = fileURLToPath(new URL('../../../sensor-bridge/tests/fixtures', import.meta.url));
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
  scenario?: string;
  /**
   * Instead of the fake, the real Linux bridge reading this captured machine
   * (a folder of sensor-bridge/tests/fixtures) as its /sys, /proc and /dev.
   */
  linuxFixture?: string;
  /** More environment for the bridge (the real Linux bridge's NVML stand-in, say). */
  bridgeEnvironment?: Record<string, string>;
  /** Launch the bridge through pkexec, which refuses here (no polkit agent), as a user would. */
  elevateBridge?: boolean;
  /** An address beyond loopback to serve on (--bind), which puts the shell in token mode. */
  bind?: string;
  /** Soft and hard limit of open descriptors to start the program with. */
  descriptorLimit?: number;
  ownPidNamespace?: boolean;
}

export interface RunningProgram extends RunningApp {
  /** The address the program printed for the browser to open, with the token in token mode. */
  address: string;
  /** Where the program keeps the user's configuration (the autostart entry goes below). */
  configHome: string;
  /** The tail of the program's diagnostic log so far. */
  log(): string;
  /** Replaces the fake bridge's scenario; its next launch plays the new one. */
  setScenario(scenario: string): Promise<void>;
}

export interface LaunchedProgram {
  child: ChildProcessByStdio<null, Readable, Readable>;
  /** The tail of the diagnostic log. */
  log(): string;
  stop(): Promise<void>;
  configHome: string;
  setScenario(scenario: string): Promise<void>;
}

export interface LaunchOptions {
  shellArgs: string[];
  /** Keep DISPLAY, so the program opens its window. */
  keepDisplay?: boolean;
  elevateBridge?: boolean;
  extraEnv?: Record<string, string>;
  /** The real Linux bridge over this captured machine instead of the fake. */
  linuxFixture?: string;
  /** Soft and hard limit of open descriptors. */
  descriptorLimit?: number;
  /**
   * Run in a PID namespace of its own, where the launch's sweep for stale bridges cannot
   * see, or end, the bridges of other programs running on the machine at the same time.
   */
  ownPidNamespace?: boolean;
}

/** Installs the program and a bridge in a fresh prefix and starts it. */
export async function launchProgram(
  scenario: string,
  {
    shellArgs,
    keepDisplay = false,
    elevateBridge = false,
    extraEnv = {},
    linuxFixture,
    descriptorLimit,
    ownPidNamespace = false,
  }: LaunchOptions,
): Promise<LaunchedProgram> {
  const prefix = await mkdtemp(join(tmpdir(), 'calidra-program-'));
  const bin = join(prefix, 'bin');
  const resources = join(prefix, 'libexec', 'calidra');
  await mkdir(bin, { recursive: true });
  await mkdir(resources, { recursive: true });
  await copyFile(PROGRAM, join(bin, 'calidra'));
  await copyFile(linuxFixture ? LINUX_BRIDGE : FAKE_BRIDGE, join(resources, BRIDGE_NAME));
  const setScenario = (text: string) => writeFile(join(resources, `${BRIDGE_NAME}.scenario`), text);
  if (!linuxFixture) await setScenario(scenario);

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
  if (linuxFixture) {
    const machine = join(FIXTURES, linuxFixture);
    env.CALIDRA_SYSFS_ROOT = join(machine, 'sys');
    env.CALIDRA_PROCFS_ROOT = join(machine, 'proc');
    if (existsSync(join(machine, 'dev'))) env.CALIDRA_DEV_ROOT = join(machine, 'dev');
  }
  const args = [...shellArgs, ...(elevateBridge ? ['--elevate-bridge'] : [])];
  const wrappers = [
    ...(descriptorLimit === undefined ? [] : ['prlimit', `--nofile=${descriptorLimit}:${descriptorLimit}`, '--']),
    // Ending unshare ends the program with it (--kill-child).
    ...(ownPidNamespace ? ['unshare', '--pid', '--fork', '--mount-proc', '--kill-child'] : []),
  ];
  const [command, ...commandArgs] = [...wrappers, join(bin, 'calidra'), ...args] as [string, ...string[]];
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
  return { child, log: () => log, stop, configHome: env.XDG_CONFIG_HOME, setScenario };
}

/** Starts the program; a start that fails reports the program's diagnostic log. */
export async function startProgram({
  scenario = '',
  linuxFixture,
  bridgeEnvironment,
  elevateBridge = false,
  bind,
  descriptorLimit,
  ownPidNamespace = false,
}: ProgramOptions): Promise<RunningProgram> {
  const { child, log, stop, configHome, setScenario } = await launchProgram(scenario, {
    shellArgs: ['--serve', '--port', '0', ...(bind ? ['--bind', bind] : [])],
    elevateBridge,
    extraEnv: bridgeEnvironment,
    linuxFixture,
    descriptorLimit,
    ownPidNamespace,
  });
  try {
    const address = await new Promise<string>((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error('the program printed no address in time')), START_TIMEOUT_MS);
      child.stdout.setEncoding('utf8').on('data', (text: string) => {
        out += text;
        const match = /Calidra is running at (http:\/\/\S+)\n/.exec(out);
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
    // Served beyond loopback, the shell is reached through loopback all the same.
    const printed = new URL(address);
    const url = `http://127.0.0.1:${printed.port}`;
    return {
      url,
      address: `${url}${printed.pathname}${printed.search}`,
      configHome,
      log,
      setScenario,
      close: stop,
    };
  } catch (error) {
    await stop();
    throw new Error(`${(error as Error).message}; its log:\n${log()}`);
  }
}
