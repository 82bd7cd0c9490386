// The update dialogs on the real executable, installed into a temporary folder, with a signed
// package made by the release tool and served from 127.0.0.1: a tampered package is refused on
// both paths, the manual dialog downloads with progress, installs and restarts, the background
// download ends in the restart prompt whose "立即重启" installs and restarts, and an installed
// version shows its update log once.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, readFile, readlink, symlink } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { createProfile, executable, launchApp, removeProfile, waitFor } from './harness/app.mjs';

const run = promisify(execFile);
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const MARKER_KEY = 'quorvel.update-log.marker.v1';
const SCREENSHOTS = process.env.QUORVEL_UPDATE_SCREENSHOTS;

describe('update dialogs', { timeout: 300000 }, () => {
  let profile;
  let server;
  let app;
  let main;
  let installRoot;
  let packagePath;
  let signedPackage;
  let tamperedPackage;
  let servePackage;
  let consoleLines = [];

  // Sends the package in small pieces with pauses, so the download's progress can be seen.
  async function sendSlowly(response, body) {
    response.writeHead(200, { 'content-length': body.length });
    const piece = Math.ceil(body.length / 40);
    for (let offset = 0; offset < body.length; offset += piece) {
      if (!response.write(body.subarray(offset, offset + piece))) await new Promise((resolve) => response.once('drain', resolve));
      await new Promise((resolve) => setTimeout(resolve, 40));
    }
    response.end();
  }

  before(async () => {
    profile = await createProfile();
    installRoot = path.join(profile.root, 'install');
    await mkdir(path.join(installRoot, 'versions', '0.3.1'), { recursive: true });
    await copyFile(executable, path.join(installRoot, 'versions', '0.3.1', 'quorvel'));
    await symlink('versions/0.3.1', path.join(installRoot, 'current'));

    const keys = path.join(profile.root, 'keys');
    await mkdir(keys);
    await run('minisign', ['-G', '-W', '-p', path.join(keys, 'update.pub'), '-s', path.join(keys, 'update.key')]);
    let manifest;
    server = createServer((request, response) => {
      if (request.url === '/update/latest.json') {
        response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(manifest));
      } else if (request.url === packagePath) {
        void sendSlowly(response, servePackage);
      } else {
        response.writeHead(404).end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const out = path.join(profile.root, 'release');
    await run(path.join(repository, 'scripts/release'), [
      '--key', path.join(keys, 'update.key'), '--url-base', `${base}/packages`, '--out', out,
      '--program', executable, '--version', '0.3.2', '--notes', 'Quorvel v0.3.2\n- 新增日历视图\n- 修复提醒重复',
    ]);
    manifest = JSON.parse(await readFile(path.join(out, 'latest.json'), 'utf8'));
    const [target] = Object.keys(manifest.platforms);
    packagePath = `/packages/${path.basename(manifest.platforms[target].url)}`;
    signedPackage = await readFile(path.join(out, path.basename(packagePath)));
    tamperedPackage = Buffer.from(signedPackage);
    tamperedPackage[tamperedPackage.length - 10] ^= 0xff;
    servePackage = tamperedPackage;

    const publicKey = (await readFile(path.join(keys, 'update.pub'))).toString('base64');
    app = await launchApp({
      profile,
      program: path.join(installRoot, 'current', 'quorvel'),
      env: { QUORVEL_UPDATE_MANIFEST_URL: `${base}/update/latest.json`, QUORVEL_UPDATE_PUBKEY: publicKey },
    });
    await connectMain();
  });

  after(async () => {
    await app?.stop();
    server?.close();
    if (profile) await removeProfile(profile);
  });

  async function connectMain() {
    main = await app.page('main');
    main.on('console', (message) => consoleLines.push(message.text()));
  }

  const debuggerAddress = () =>
    fetch(`http://127.0.0.1:${app.port}/json/version`).then((response) => response.json()).then((version) => version.webSocketDebuggerUrl);

  // Call before the step that restarts the app; the answer waits for the restarted program (its
  // browser has a new address) and reconnects to its main page.
  async function watchRestart(expectedProgramEnd) {
    const before = await debuggerAddress();
    return async () => {
      const pid = app.pid;
      await waitFor(
        async () =>
          app.running &&
          (await readlink(`/proc/${pid}/exe`)).endsWith(expectedProgramEnd) &&
          (await debuggerAddress()) !== before,
        { timeout: 60000, what: `the process to restart as ${expectedProgramEnd}` },
      );
      await app.browser.close().catch(() => {});
      consoleLines = [];
      app.browser = await waitFor(() => chromium.connectOverCDP(`http://127.0.0.1:${app.port}`, { noDefaults: true }), {
        what: 'the restarted app',
      });
      await connectMain();
    };
  }

  async function restartThroughShell() {
    const restarted = await watchRestart(path.join('versions', '0.3.2', 'quorvel'));
    await main.evaluate(() => window.__QUORVEL__.invoke('process:restart', {})).catch(() => {});
    await restarted();
  }

  // This engine's web view is too old for playwright's visibility checks, so the page is read and
  // clicked through the DOM.
  const dialogText = () =>
    main.evaluate(() => [...document.querySelectorAll('[role="dialog"]')].map((dialog) => dialog.textContent ?? '').join('\n'));
  const pageText = () => main.evaluate(() => document.body.textContent ?? '');
  const waitForDialog = (pattern, timeout = 20000) =>
    waitFor(async () => pattern.test(await dialogText()), { timeout, what: `a dialog saying ${pattern}` });
  const clickButton = (text) =>
    main.evaluate((label) => {
      const button = [...document.querySelectorAll('[role="dialog"] button')].find((candidate) => candidate.textContent.trim() === label);
      if (!button) throw new Error(`no button ${label}`);
      button.click();
    }, text);
  const snap = async (name) => {
    if (SCREENSHOTS) await main.screenshot({ path: path.join(SCREENSHOTS, `${name}.png`) });
  };

  const announceManually = () =>
    main.evaluate(() =>
      window.dispatchEvent(
        new CustomEvent('quorvel:manual-update-available', {
          detail: { reason: 'manual', currentVersion: '0.3.1', version: '0.3.2', body: '- 新增日历视图\n- 修复提醒重复' },
        }),
      ),
    );

  test('a tampered package is refused: the background download only logs, the manual update shows the error', async () => {
    await waitFor(async () => /\[auto-update\] package refused/.test(await app.logText()), { what: 'the refused package' });
    assert.equal(await dialogText(), '', 'no restart prompt');

    await announceManually();
    await waitForDialog(/发现新版本/);
    await clickButton('立即更新');
    await waitFor(async () => (await pageText()).includes('signature verification failed: the package does not match its signature'), {
      what: 'the error toast',
    });
    assert.equal(await readlink(path.join(installRoot, 'current')), 'versions/0.3.1');
    assert.equal(await main.evaluate((key) => localStorage.getItem(key), MARKER_KEY), null);
    await clickButton('稍后更新');
    await waitFor(async () => (await dialogText()) === '', { what: 'the dialog to close' });
  });

  test('the manual update downloads with progress, installs and restarts into the new version', async () => {
    servePackage = signedPackage;
    await announceManually();
    const restarted = await watchRestart(path.join('versions', '0.3.2', 'quorvel'));
    await waitForDialog(/发现新版本/);
    await clickButton('立即更新');
    await waitForDialog(/正在下载更新 \d+%/);
    await snap('update-manual-downloading');
    await restarted();
    assert.equal(await readlink(path.join(installRoot, 'current')), 'versions/0.3.2');
    const marker = JSON.parse(await main.evaluate((key) => localStorage.getItem(key), MARKER_KEY));
    assert.deepEqual({ version: marker.version, shown: marker.shown }, { version: '0.3.2', shown: false });
    assert.match(marker.notes, /新增日历视图/);
  });

  test('a background download ends in the restart prompt; "立即重启" installs and restarts', async () => {
    // The packaged program is this same build, so the manifest's 0.3.2 is still newer than it.
    await waitForDialog(/重启以完成更新/, 60000);
    await snap('update-restart-prompt');
    assert.match(await app.logText(), /\[auto-update\] downloaded and verified version 0\.3\.2/);
    const restarted = await watchRestart(path.join('versions', '0.3.2', 'quorvel'));
    await clickButton('立即重启');
    await restarted();
    assert.ok(/\[auto-update\] installed version 0\.3\.2[\s\S]*\[auto-update\] installed version 0\.3\.2/.test(await app.logText()));
  });

  test('the installed version shows its update log once', async () => {
    // The program reports the version it was built with, so the log is written for that one; the
    // background check is switched off so no restart prompt comes up meanwhile.
    await main.evaluate(() => window.__QUORVEL__.invoke('set_auto_update_enabled', { enabled: false }));
    await main.evaluate(
      ([key]) => localStorage.setItem(key, JSON.stringify({ version: '0.3.1', notes: '- 新增日历视图\n- 修复提醒重复', installedAt: Date.now(), shown: false })),
      [MARKER_KEY],
    );
    await restartThroughShell();
    await waitFor(() => main.evaluate(() => document.querySelector('[role="dialog"][aria-label="v0.3.1 更新日志"]') !== null), {
      what: 'the update log',
    });
    assert.deepEqual(
      await main.evaluate(() => [...document.querySelectorAll('[aria-label="本次更新内容"] li')].map((item) => item.textContent)),
      ['新增日历视图', '修复提醒重复'],
    );
    await new Promise((resolve) => setTimeout(resolve, 400));
    await snap('update-log');
    await clickButton('我已知晓');
    await waitFor(async () => (await dialogText()) === '', { what: 'the update log to close' });
    assert.equal(JSON.parse(await main.evaluate((key) => localStorage.getItem(key), MARKER_KEY)).shown, true);

    await restartThroughShell();
    await new Promise((resolve) => setTimeout(resolve, 3000));
    assert.equal(await dialogText(), '');
  });
});
