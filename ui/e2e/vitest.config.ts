import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Browser tests: one Chromium at a time (the machine is shared), generous waits for a
// cold start and for the page to follow the program, and nothing from the unit-test
// set-up (jsdom, stand-in canvas).
export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // The pages follow the program's timers (a bridge's pass a second, Diagnostics' poll
    // every 2 s); on a loaded machine a second is too short a wait for any of them.
    expect: { poll: { timeout: 10_000 } },
  },
});
