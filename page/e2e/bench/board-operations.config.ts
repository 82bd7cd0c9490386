// Runs the board operation figures (not part of the unit tests): npx vitest run --config e2e/bench/board-operations.config.ts
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    environment: 'jsdom',
    include: ['e2e/bench/board-operations.bench.ts'],
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
