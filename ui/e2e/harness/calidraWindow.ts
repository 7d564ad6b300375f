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

export async function startWindowProgram(scenario: string): Promise<RunningWindow> {
  if (!process.env.DISPLAY) throw new Error('no X display: run under xvfb-run');
  // An English locale whatever the machine's, so every run draws the same texts.
  const program = await launchProgram(scenario, ['--window'], true, false, { LANG: 'en_US.UTF-8' });
  try {
    const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(program.child.pid)], {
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
