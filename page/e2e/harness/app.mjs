// Starts the real executable in a private profile and drives its pages over the DevTools protocol.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm, readFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { ensureDisplay } from './display.mjs';
import { windowsOfProcess } from './x11.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const executable = process.env.QUORVEL_EXECUTABLE ?? path.join(repository, 'build/quorvel');
export const identifier = 'com.orvan.quorvel.tandrel';

export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export async function waitFor(check, { timeout = 20000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

// A private profile: home, data, cache and runtime folders that no other run shares.
export async function createProfile() {
  const root = await mkdtemp(path.join(tmpdir(), 'quorvel-e2e-'));
  const folders = {
    root,
    home: path.join(root, 'home'),
    data: path.join(root, 'data'),
    cache: path.join(root, 'cache'),
    runtime: path.join(root, 'runtime'),
  };
  for (const folder of [folders.home, folders.data, folders.cache]) await mkdir(folder, { recursive: true });
  await mkdir(folders.runtime, { recursive: true, mode: 0o700 });
  return folders;
}

export async function profileEnvironment(profile, extra = {}) {
  const display = await ensureDisplay();
  return {
    PATH: process.env.PATH,
    LANG: 'zh_CN.UTF-8',
    HOME: profile.home,
    XDG_DATA_HOME: profile.data,
    XDG_CACHE_HOME: profile.cache,
    XDG_RUNTIME_DIR: profile.runtime,
    DISPLAY: display,
    QT_QPA_PLATFORM: 'xcb',
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --disable-background-networking',
    ...extra,
  };
}

export class RunningApp {
  constructor(child, browser, profile, environment, port) {
    this.child = child;
    this.browser = browser;
    this.profile = profile;
    this.environment = environment;
    this.port = port;
    this.output = '';
    child.stdout.on('data', (chunk) => (this.output += chunk));
    child.stderr.on('data', (chunk) => (this.output += chunk));
    this.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  }

  get pid() {
    return this.child.pid;
  }

  get running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  // The page of the window with `label` (window.__QUORVEL__.label).
  async page(label = 'main') {
    return waitFor(
      async () => {
        for (const context of this.browser.contexts()) {
          for (const page of context.pages()) {
            const pageLabel = await page.evaluate(() => window.__QUORVEL__?.label).catch(() => undefined);
            if (pageLabel === label) return page;
          }
        }
        return undefined;
      },
      { what: `the page of window ${label}` },
    );
  }

  async windows() {
    return windowsOfProcess(this.pid, this.environment.DISPLAY);
  }

  // The main window as the X server sees it: the 1200 × 800 top-level of this process.
  async mainWindow() {
    const windows = await this.windows();
    return windows.find((window) => window.title === 'Quorvel' && window.width === 1200 && window.height === 800);
  }

  logFile() {
    return path.join(this.profile.data, identifier, 'logs', 'quorvel.log');
  }

  async logText() {
    return readFile(this.logFile(), 'utf8').catch(() => '');
  }

  async stop() {
    await this.browser?.close().catch(() => {});
    if (this.running) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await this.exited;
      clearTimeout(timer);
    }
  }
}

// Starts the executable in `profile` (a fresh one when absent) with `args` and connects to its pages.
export async function launchApp({ profile, env = {}, args = [], program = executable } = {}) {
  const ownProfile = profile ?? (await createProfile());
  const port = await freePort();
  const environment = await profileEnvironment(ownProfile, { QTWEBENGINE_REMOTE_DEBUGGING: String(port), ...env });
  const child = spawn(program, args, { env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
  const app = new RunningApp(child, undefined, ownProfile, environment, port);
  try {
    await waitFor(
      async () => {
        if (!app.running) throw new Error(`the app exited early:\n${app.output}`);
        const response = await fetch(`http://127.0.0.1:${port}/json/version`);
        return response.ok;
      },
      { what: 'the DevTools endpoint' },
    );
    app.browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
  } catch (error) {
    await app.stop();
    throw new Error(`${error.message}\n--- app output ---\n${app.output}`);
  }
  return app;
}

/** Opens the today and reminder windows beside the main window through the app's own commands. */
export function openTodayAndReminderWindows(main, reminder) {
  return main.evaluate(
    (sample) =>
      Promise.all([
        window.__QUORVEL__.invoke('open_today_window', { view: 'today' }),
        window.__QUORVEL__.invoke('open_reminder_window', { reminders: [sample] }),
      ]),
    reminder,
  );
}

// Runs the executable once more in `profile` with `args`, without a debugging port, as a second launch.
export async function launchAgain(profile, environment, args = []) {
  const { QTWEBENGINE_REMOTE_DEBUGGING: _ignored, ...rest } = environment;
  const child = spawn(executable, args, { env: rest, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exit = await new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return { ...exit, output };
}

export async function removeProfile(profile) {
  await rm(profile.root, { recursive: true, force: true });
}
