// The program in its own window (GTK and WebKitGTK) on the X display this process was given
// (run under xvfb-run), driven from outside as a user would: by pointer clicks at places
// on the page, through xdotool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { launchProgram } from './calidraProgram';

const run = promisify(execFile);
const WINDOW_TIMEOUT_MS = 30_000;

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
        await run('xdotool', ['mousemove', '--window', windowId, String(Math.round(x)), String(Math.round(y)), 'click', '1']);
      },
      close: program.stop,
    };
  } catch (error) {
    await program.stop();
    throw new Error(`the window did not open: ${(error as Error).message}; its log:\n${program.log()}`);
  }
}
