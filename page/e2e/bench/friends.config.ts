// Runs the friends and invitation link figures (not part of the unit tests): npx vitest run --config e2e/bench/friends.config.ts
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    environment: 'jsdom',
    include: ['e2e/bench/friends.bench.ts'],
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
