// Update figures on the real executable, installed in a temporary folder: a 100 MB signed package
// from loopback downloaded and verified (with the page's longest tasks meanwhile), then installed
// and restarted into until the new main page is ready. Prints figures; never fails on them.
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { copyFile, mkdir, readFile, readlink, stat, symlink, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { promisify } from 'node:util';
import { chromium } from 'playwright-core';
import { createProfile, executable, identifier, launchApp, removeProfile, waitFor } from '../harness/app.mjs';

const run = promisify(execFile);
const PACKAGE_MB = 100;
const VERSION = '0.3.2';

async function signedPackage(root, base) {
  const keys = path.join(root, 'keys');
  const staging = path.join(root, 'package');
  await mkdir(keys);
  await mkdir(staging);
  await run('minisign', ['-G', '-W', '-p', path.join(keys, 'update.pub'), '-s', path.join(keys, 'update.key')]);
  await copyFile(executable, path.join(staging, 'quorvel'));
  // Random bytes do not compress, so the package reaches its size whatever gzip does with the program.
  const programBytes = (await stat(executable)).size;
  const padding = Math.max(0, PACKAGE_MB * 1024 * 1024 - Math.round(programBytes / 3));
  await writeFile(path.join(staging, 'payload.bin'), randomBytes(padding));
  const name = `quorvel-${VERSION}-bench.tar.gz`;
  const file = path.join(root, name);
  await run('tar', ['-czf', file, '-C', staging, '.']);
  await run('minisign', ['-S', '-s', path.join(keys, 'update.key'), '-m', file, '-x', `${file}.minisig`,
    '-t', `timestamp:${Math.floor(Date.now() / 1000)}\tfile:${name}\tversion:${VERSION}`]);
  const target = `linux-${process.arch === 'arm64' ? 'aarch64' : 'x86_64'}`;
  const manifest = {
    version: VERSION,
    notes: '- 基准测试',
    pub_date: new Date().toISOString().replace(/\.\d+Z$/, 'Z'),
    platforms: { [target]: { url: `${base}/packages/${name}`, signature: (await readFile(`${file}.minisig`)).toString('base64') } },
  };
  return {
    manifest,
    file,
    name,
    publicKey: (await readFile(path.join(keys, 'update.pub'))).toString('base64'),
  };
}

async function main() {
  const profile = await createProfile();
  const installRoot = path.join(profile.root, 'install');
  await mkdir(path.join(installRoot, 'versions', '0.3.1'), { recursive: true });
  await copyFile(executable, path.join(installRoot, 'versions', '0.3.1', 'quorvel'));
  await symlink('versions/0.3.1', path.join(installRoot, 'current'));
  // Background checks off, so only the measured download runs.
  await mkdir(path.join(profile.data, identifier), { recursive: true });
  await writeFile(path.join(profile.data, identifier, 'auto-update-state.json'), JSON.stringify({ enabled: false }, null, 2));

  let served;
  const server = createServer((request, response) => {
    if (request.url === '/update/latest.json') {
      response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(served.manifest));
    } else if (request.url === `/packages/${served.name}`) {
      response.writeHead(200, { 'content-length': served.body.length }).end(served.body);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  let app;
  try {
    const made = await signedPackage(profile.root, base);
    served = { ...made, body: await readFile(made.file) };
    const megabytes = (served.body.length / 1024 / 1024).toFixed(1);

    app = await launchApp({
      profile,
      program: path.join(installRoot, 'current', 'quorvel'),
      env: { QUORVEL_UPDATE_MANIFEST_URL: `${base}/update/latest.json`, QUORVEL_UPDATE_PUBKEY: made.publicKey },
    });
    let main = await app.page('main');
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view]') !== null), { what: 'the main page' });

    const download = await main.evaluate(async (version) => {
      const tasks = [];
      const observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) tasks.push(entry.duration);
      });
      observer.observe({ entryTypes: ['longtask'] });
      let events = 0;
      const stop = await window.__QUORVEL__.listen('updater://download-progress', () => (events += 1));
      const started = performance.now();
      await window.__QUORVEL__.invoke('updater:download', { version });
      const seconds = (performance.now() - started) / 1000;
      stop();
      await new Promise((resolve) => setTimeout(resolve, 200));
      observer.disconnect();
      return { seconds, events, longest: Math.max(0, ...tasks), over50: tasks.filter((duration) => duration > 50).length };
    }, VERSION);
    console.log(`[bench] update: ${megabytes} MB package downloaded and verified from loopback in ${download.seconds.toFixed(2)} s (target < 3 s); ${download.events} progress events`);
    const phases = /download and check (\d+) ms, unpack (\d+) ms/.exec(await app.logText());
    if (phases) console.log(`[bench] update: of which download and signature check ${phases[1]} ms, unpacking ${phases[2]} ms`);
    console.log(`[bench] update: page tasks during the download: longest ${download.longest.toFixed(0)} ms, ${download.over50} over 50 ms (target none)`);

    const before = await fetch(`http://127.0.0.1:${app.port}/json/version`).then((response) => response.json());
    const started = Date.now();
    await main.evaluate((version) => window.__QUORVEL__.invoke('updater:install', { version }), VERSION);
    const installed = Date.now();
    await main.evaluate(() => window.__QUORVEL__.invoke('process:restart', {})).catch(() => {});
    await app.browser.close().catch(() => {});
    app.browser = await waitFor(
      async () => {
        const now = await fetch(`http://127.0.0.1:${app.port}/json/version`).then((response) => response.json());
        if (now.webSocketDebuggerUrl === before.webSocketDebuggerUrl) return undefined;
        return chromium.connectOverCDP(`http://127.0.0.1:${app.port}`, { noDefaults: true });
      },
      { interval: 20, timeout: 30000, what: 'the restarted app' },
    );
    main = await app.page('main');
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view]') !== null), { interval: 20, what: 'the new main page' });
    const ready = Date.now();
    const running = await readlink(`/proc/${app.pid}/exe`);
    console.log(`[bench] update: install ${((installed - started) / 1000).toFixed(2)} s, then restart to the new version's main page ${((ready - installed) / 1000).toFixed(2)} s; 立即重启 to ready ${((ready - started) / 1000 + 0.6).toFixed(2)} s with its 0.6 s notice (target < 3 s)`);
    console.log(`[bench] update: running ${path.relative(installRoot, running)}`);
  } finally {
    await app?.stop();
    server.close();
    await removeProfile(profile);
  }
}

main().catch((error) => {
  console.error(`[bench] update failed: ${error.stack ?? error}`);
  process.exitCode = 1;
});
