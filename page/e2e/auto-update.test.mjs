// Updates on the real executable: the start-up check announces a release, a tampered package is
// refused, a signed one is installed as the current version, and a restart runs it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, readFile, readlink, rm, symlink, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { createProfile, executable, launchApp, removeProfile, waitFor } from './harness/app.mjs';

const run = promisify(execFile);
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

describe('automatic updates', { timeout: 180000 }, () => {
  let profile;
  let server;
  let app;
  let main;
  let installRoot;
  const served = new Map();

  before(async () => {
    profile = await createProfile();
    installRoot = path.join(profile.root, 'install');
    await mkdir(path.join(installRoot, 'versions', '0.3.1'), { recursive: true });
    await copyFile(executable, path.join(installRoot, 'versions', '0.3.1', 'quorvel'));
    await symlink('versions/0.3.1', path.join(installRoot, 'current'));

    // A throw-away key pair and a signed 0.3.2 package made by the release tool.
    const keys = path.join(profile.root, 'keys');
    await mkdir(keys);
    await run('minisign', ['-G', '-W', '-p', path.join(keys, 'update.pub'), '-s', path.join(keys, 'update.key')]);
    server = createServer((request, response) => {
      const body = served.get(request.url);
      if (!body) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'content-length': body.length });
      response.end(body);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const out = path.join(profile.root, 'release');
    await run(path.join(repository, 'scripts/release'), [
      '--key', path.join(keys, 'update.key'), '--url-base', `${base}/packages`, '--out', out,
      '--program', executable, '--version', '0.3.2', '--notes', '修复提醒',
    ]);
    const manifest = JSON.parse(await readFile(path.join(out, 'latest.json'), 'utf8'));
    const [target] = Object.keys(manifest.platforms);
    const packageName = path.basename(manifest.platforms[target].url);
    const signedPackage = await readFile(path.join(out, packageName));
    const tampered = Buffer.from(signedPackage);
    tampered[tampered.length - 10] ^= 0xff;
    served.set('/update/latest.json', Buffer.from(JSON.stringify(manifest)));
    served.set(`/packages/${packageName}`, tampered);
    served.signed = [`/packages/${packageName}`, signedPackage];

    const publicKey = (await readFile(path.join(keys, 'update.pub'))).toString('base64');
    app = await launchApp({
      profile,
      program: path.join(installRoot, 'current', 'quorvel'),
      env: { QUORVEL_UPDATE_MANIFEST_URL: `${base}/update/latest.json`, QUORVEL_UPDATE_PUBKEY: publicKey },
    });
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    server?.close();
    if (profile) await removeProfile(profile);
  });

  const invoke = (command, args) =>
    main.evaluate(
      ([name, values]) => window.__QUORVEL__.invoke(name, values).then((value) => ({ value }), (error) => ({ error })),
      [command, args],
    );

  test('the start-up check finds the release and the main window takes it from the pending slot', async () => {
    await waitFor(async () => /\[auto-update\] update available current=0\.3\.1 next=0\.3\.2 target=/.test(await app.logText()), {
      what: 'the release found at start',
    });
    assert.match(await app.logText(), /\[auto-update\] check start reason=startup/);
    // The main window's update host takes the pending release at once and tries to download it;
    // the package served now is tampered with, so it is refused.
    await waitFor(async () => /\[auto-update\] package refused/.test(await app.logText()), { what: 'the host to try the release' });
    assert.deepEqual(await invoke('take_pending_auto_update', {}), { value: null });
    const { value: release } = await invoke('updater:check', {});
    assert.equal(release.currentVersion, '0.3.1');
    assert.equal(release.version, '0.3.2');
    assert.equal(release.body, '修复提醒');
    // The manifest's publication time as published (the pending payload's rendering is unit-tested).
    assert.match(release.date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
  });

  test('a package that does not match its signature is refused and nothing changes', async () => {
    const answer = await invoke('updater:download_and_install', { version: '0.3.2' });
    assert.equal(answer.error, 'signature verification failed: the package does not match its signature');
    assert.equal(await readlink(path.join(installRoot, 'current')), 'versions/0.3.1');
  });

  test('a signed package is installed, becomes current, and a restart runs it', async () => {
    served.set(...served.signed);
    assert.deepEqual(await invoke('updater:download_and_install', { version: '0.3.2' }), { value: null });
    assert.equal(await readlink(path.join(installRoot, 'current')), 'versions/0.3.2');

    const pid = app.pid;
    await main.evaluate(() => window.__QUORVEL__.invoke('process:restart', {})).catch(() => {});
    await app.browser.close().catch(() => {});
    const program = await waitFor(
      async () => {
        const running = await readlink(`/proc/${pid}/exe`);
        return running.endsWith(path.join('versions', '0.3.2', 'quorvel')) ? running : undefined;
      },
      { what: 'the process to run the new version' },
    );
    assert.ok(program);
    app.browser = await waitFor(
      () => chromium.connectOverCDP(`http://127.0.0.1:${app.port}`, { noDefaults: true }),
      { what: 'the restarted app' },
    );
    main = await app.page('main');
    assert.deepEqual(await invoke('app:version', {}), { value: '0.3.1' }, 'the same program was packaged');
  });
});
