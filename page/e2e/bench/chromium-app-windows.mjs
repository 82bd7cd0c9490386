// The app's three pages (main, today, reminder) in Debian's Chromium in app mode, each in a window
// of its own in one browser, as the comparison for the app's memory with its three windows open.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumExecutable, CONTENT_TYPES, serveStatic } from '../harness/browser.mjs';
import { ensureDisplay } from '../harness/display.mjs';
import { freePort, waitFor } from '../harness/app.mjs';

/** The three windows: label, window size, and the globals the app's native side would set. */
export const WINDOWS = [
  { label: 'main', width: 1200, height: 800 },
  { label: 'today-floating', width: 380, height: 600 },
  { label: 'task-reminder', width: 360, height: 520 },
];

export const SAMPLE_REMINDER = {
  id: 'bench-todo:start:1700000000',
  todoId: 'bench-todo',
  kind: 'start',
  label: '任务开始',
  time: '今天 09:00',
  title: '提交周报',
  priority: 'high',
  priorityLabel: '高',
  advice: '任务已经开始，需要我帮你整理执行顺序吗？',
  triggerAt: 1700000000,
};

// In the app the native side names each window and hands the reminder window its batch; here a
// small script stands in for it, so each page shows the view it shows in the app. Commands answer
// nothing, as in a shell whose native side has nothing to report.
function windowRoleScript(label) {
  return `(() => {
  const label = ${JSON.stringify(label)};
  if (label === 'today-floating') window.__QUORVEL_TODAY_INITIAL_VIEW__ = 'today';
  if (label === 'task-reminder') window.__QUORVEL_REMINDER_WINDOW__ = true;
  const reminders = [${JSON.stringify(SAMPLE_REMINDER)}];
  window.__QUORVEL__ = {
    label,
    invoke: async () => null,
    listen: async (event, handler) => {
      if (event === 'quorvel:reminder-set-payload') setTimeout(() => handler({ event, payload: reminders }));
      return () => {};
    },
    emit: async () => {},
  };
})();
`;
}

/** Serves the built page; `index.html?window=<label>` carries that window's stand-in script. */
export function serveWindows(folder) {
  return serveStatic(folder, {
    answer(url, response) {
      if (url.pathname !== '/window-role.js') return false;
      const label = url.searchParams.get('label') ?? 'main';
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES['.js'] }).end(windowRoleScript(label));
      return true;
    },
    rewriteIndex(html, url) {
      const label = url.searchParams.get('window');
      if (!label || label === 'main') return html;
      return html.replace('<script', `<script src="/window-role.js?label=${encodeURIComponent(label)}"></script>\n<script`);
    },
  });
}

/**
 * Opens the three windows in one Chromium with a fresh profile; answers {pid, stop} once every
 * page has mounted its view.
 */
export async function openChromiumAppWindows(origin) {
  const profile = await mkdtemp(path.join(tmpdir(), 'quorvel-chromium-bench-'));
  const display = await ensureDisplay();
  const port = await freePort();
  const flags = [
    `--user-data-dir=${profile}`,
    `--remote-debugging-port=${port}`,
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  const environment = { ...process.env, DISPLAY: display, LANG: 'zh_CN.UTF-8' };
  const open = ({ label, width, height }) =>
    spawn(chromiumExecutable, [...flags, `--window-size=${width},${height}`, `--app=${origin}/index.html?window=${label}`], {
      env: environment,
      stdio: 'ignore',
    });
  const first = open(WINDOWS[0]);
  const exited = new Promise((resolve) => first.once('exit', resolve));
  let browser;
  const stop = async () => {
    await browser?.close().catch(() => {});
    if (first.exitCode === null && first.signalCode === null) {
      first.kill('SIGTERM');
      const timer = setTimeout(() => first.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    }
    // Chromium's helpers may still be writing into the profile for a moment after it exits.
    await rm(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  try {
    await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok, { what: 'Chromium DevTools' });
    // Later launches hand their window to the running browser and exit.
    for (const window of WINDOWS.slice(1)) {
      const again = open(window);
      await new Promise((resolve) => again.once('exit', resolve));
    }
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    await waitFor(
      async () => {
        const mounted = [];
        for (const context of browser.contexts()) {
          for (const page of context.pages()) {
            if (await page.evaluate(() => document.querySelector('#app')?.childElementCount > 0).catch(() => false)) {
              mounted.push(page);
            }
          }
        }
        return mounted.length >= WINDOWS.length;
      },
      { what: 'the three pages in Chromium', timeout: 60000 },
    );
  } catch (error) {
    await stop();
    throw error;
  }
  return { pid: first.pid, stop };
}
