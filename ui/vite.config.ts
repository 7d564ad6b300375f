import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The back end embeds dist/ into its executable and serves it at "/" from its own
// origin (a custom scheme in the window, loopback HTTP in the browser shell), so every
// asset URL must be rooted and nothing may be fetched from elsewhere at run time.
export default defineConfig({
  base: '/',
  publicDir: 'styles/assets',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    include: ['state/**/*.test.ts', 'views/**/*.test.{ts,tsx}', 'styles/**/*.test.ts'],
    restoreMocks: true,
    setupFiles: ['./views/tests/setup.ts'],
  },
});
