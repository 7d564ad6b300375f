import { fileURLToPath } from 'node:url';

export const DIST_DIR = fileURLToPath(new URL('../../dist', import.meta.url));
/** Screenshots and benchmark output; ignored by git. */
export const RESULTS_DIR = fileURLToPath(new URL('../results', import.meta.url));
