import { defineConfig } from 'vitest/config';
import vue from '@vitejs/plugin-vue';

// The development server's pages carry the policy the app scheme gives the built pages (see the
// native side), with the server's own address for its modules and its hot-reload socket.
function origin(url: string): string | null {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.origin : null;
  } catch {
    return null;
  }
}

function developmentContentSecurityPolicy(): string {
  const api = origin(process.env.QUORVEL_API_BASE_URL ?? 'http://127.0.0.1:3000/api/v1');
  const socket = api?.replace(/^http/, 'ws');
  const connections = new Set(["'self'", 'ws://127.0.0.1:1420']);
  for (const url of [api, socket, origin(process.env.QUORVEL_ANALYTICS_URL ?? ''), origin(process.env.QUORVEL_UPDATE_MANIFEST_URL ?? '')]) {
    if (url) connections.add(url);
  }
  return [
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    `img-src 'self' data: blob:${api ? ` ${api}` : ''}`,
    "font-src 'self' data:",
    `connect-src ${[...connections].join(' ')}`,
    `frame-src https://open.weixin.qq.com${api ? ` ${api}` : ''}`,
    "object-src 'none'",
    "base-uri 'none'",
  ].join('; ');
}

export default defineConfig({
  // Relative asset addresses: the pages are served from the executable's own scheme.
  base: './',
  plugins: [vue()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'chrome102',
  },
  server: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
    headers: { 'Content-Security-Policy': developmentContentSecurityPolicy() },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
  },
});
