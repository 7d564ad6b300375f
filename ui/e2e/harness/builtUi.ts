import { access } from 'node:fs/promises';
import { join } from 'node:path';
import { DIST_DIR } from './paths';
import type { RunningApp } from './runningApp';
import { serveDirectory } from './staticServer';

/** The built files on a static server; fails with a hint when nothing has been built. */
export async function serveBuiltUi(): Promise<RunningApp> {
  try {
    await access(join(DIST_DIR, 'index.html'));
  } catch {
    throw new Error(`${DIST_DIR}/index.html is missing: run "npm run build" first`);
  }
  return serveDirectory(DIST_DIR);
}
