// Runs the today view figures (not part of the unit tests): npx vitest run --config e2e/bench/today-view.config.ts
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    environment: 'jsdom',
    include: ['e2e/bench/today-view.bench.ts'],
    testTimeout: 600_000,
  },
});
