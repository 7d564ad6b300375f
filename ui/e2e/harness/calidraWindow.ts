// The program in its own window (GTK and WebKitGTK) on the X display this process was given
// (run under xvfb-run), driven from outside as a user would: by pointer clicks at places
// on the page, through xdotool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { launchProgram } from './calidraProgram';

const run = promisify(execFile);
const WINDOW_TIMEOUT_MS = 30_000;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function windowsTitledCalidra(): Promise<string[]> {
  // xdotool exits with 1 when it finds nothing.
  const found = await run('xdotool', ['search', '--onlyvisible', '--name', '^Calidra$']).catch(() => ({ stdout: '' }));
  return found.stdout.trim().split('\n').filter(Boolean);
}

export interface RunningWindow {
  /** Clicks the page at a point given in page coordinates (CSS pixels). */
  click(x: number, y: number): Promise<void>;
  close(): Promise<void>;
}

/** The window is found by its title, so the display must hold no other window of that title. */
export async function startWindowProgram(scenario: string, ownPidNamespace = false): Promise<RunningWindow> {
  if (!process.env.DISPLAY) throw new Error('no X display: run under xvfb-run');
  const program = await launchProgram(scenario, {
    shellArgs: ['--window'],
    keepDisplay: true,
    // An English locale whatever the machine's, so every run draws the same texts.
    extraEnv: { LANG: 'en_US.UTF-8' },
    ownPidNamespace,
  });
  try {
    const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^Calidra$'], {
      timeout: WINDOW_TIMEOUT_MS,
    });
    const windowId = stdout.trim().split('\n')[0] as string;
    return {
      async click(x, y) {
        await run('xdotool', [
          'mousemove',
          '--window',
          windowId,
          String(Math.round(x)),
          String(Math.round(y)),
          'click',
          '1',
        ]);
      },
      // The program outlives the process that started it by a moment, so wait for its
      // window to go: the next window of the same title must not be mistaken for it.
      async close() {
        await program.stop();
        const gone = Date.now() + WINDOW_TIMEOUT_MS;
        while (Date.now() < gone && (await windowsTitledCalidra()).includes(windowId)) await pause(100);
      },
    };
  } catch (error) {
    await program.stop();
    throw new Error(`the window did not open: ${(error as Error).message}; its log:\n${program.log()}`);
  }
}
