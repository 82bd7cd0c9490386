// Browser mode: the built page served from a loopback static server and opened in Debian's
// Chromium, headless, with a fresh profile.
import { spawnSync } from 'node:child_process';
import { createReadStream } from 'node:fs';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const pageFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const chromiumExecutable = process.env.QUORVEL_CHROMIUM ?? '/usr/bin/chromium';

export const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
};

/** Builds the page into a temporary folder with its build-time settings pointing at `service`. */
export async function buildPage(service) {
  const outDir = await mkdtemp(path.join(tmpdir(), 'quorvel-page-'));
  const built = spawnSync('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: pageFolder,
    encoding: 'utf8',
    env: {
      ...process.env,
      VITE_QUORVEL_API_BASE_URL: service.apiBaseUrl,
      VITE_QUORVEL_ANALYTICS_URL: `${service.apiBaseUrl}/events`,
    },
  });
  if (built.status !== 0) throw new Error(`the page does not build:\n${built.stdout}${built.stderr}`);
  return outDir;
}

/**
 * Serves `folder` on a free loopback port; answers {origin, close}. `answer(url, response)` may take
 * a request first (true when it did); `rewriteIndex(html, url)` may change index.html on its way out.
 */
export async function serveStatic(folder, { answer, rewriteIndex } = {}) {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (answer?.(url, response)) return;
    const pathname = decodeURIComponent(url.pathname);
    const file = path.join(folder, pathname === '/' ? 'index.html' : pathname);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    const info = await stat(file).catch(() => undefined);
    if (!info?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream' });
    if (rewriteIndex && path.basename(file) === 'index.html') {
      response.end(rewriteIndex(await readFile(file, 'utf8'), url));
      return;
    }
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** A headless Chromium with a fresh profile; `close` also removes the profile. */
export async function launchBrowser() {
  const profile = await mkdtemp(path.join(tmpdir(), 'quorvel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumExecutable,
    headless: true,
    viewport: { width: 1200, height: 800 },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/** Records the console lines and the requests a page makes. */
export function observe(page) {
  const consoleLines = [];
  const requests = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('request', (request) => {
    requests.push({
      method: request.method(),
      url: request.url(),
      headers: request.headers(),
      body: request.postData(),
    });
  });
  return { consoleLines, requests };
}

/**
 * Replaces the local storage of `origin` with `entries`, from an empty page of that origin: had the
 * app been open there, work it still had in flight (a session check, a report) could write to the
 * storage after this, or be counted as the next page's.
 */
export async function resetOriginStorage(page, origin, entries = {}) {
  const blank = `${origin}/storage-setup.html`;
  await page.route(blank, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html>' }));
  await page.goto(blank);
  await page.evaluate((values) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
  }, entries);
  await page.unroute(blank);
}
