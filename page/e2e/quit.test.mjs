// Ending the real executable: a quit, a restart or a termination signal ends within seconds even
// while async commands wait on a silent server, and is recorded as a clean close, not reported as
// a crash.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { createProfile, launchApp, removeProfile, waitFor } from './harness/app.mjs';

// Answers nothing on /silent, one chunk and then nothing on /stream, and records analytics events.
async function startSilentService() {
  const events = [];
  const held = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      if (request.url === '/api/v1/silent') {
        held.push(response);
        return;
      }
      if (request.url === '/api/v1/stream') {
        response.writeHead(200, { 'content-type': 'text/event-stream' });
        response.write('data: first\n\n');
        held.push(response);
        return;
      }
      if (request.url === '/api/v1/events') events.push(body);
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(JSON.stringify({ code: 0, msg: 'ok', data: null }));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/api/v1`;
  return {
    base,
    events,
    env: { QUORVEL_API_BASE_URL: base, QUORVEL_ANALYTICS_URL: `${base}/events` },
    stop() {
      server.closeAllConnections();
      server.close();
    },
  };
}

// Leaves a fetch on the silent path and a streamed read waiting for its second chunk.
async function startWaitingRequests(main, base) {
  await main.evaluate(async (url) => {
    const invoke = window.__QUORVEL__.invoke;
    void invoke('http:fetch', { method: 'POST', url: `${url}/silent`, headers: [], body: '{}', timeout: 0 }).catch(() => {});
    const head = await invoke('http:fetch_stream', { method: 'GET', url: `${url}/stream`, headers: [], body: null, timeout: 0 });
    await invoke('http:read_chunk', { id: head.id });
    void invoke('http:read_chunk', { id: head.id }).catch(() => {});
  }, base);
  // Give the requests time to reach the native side and start waiting there.
  await new Promise((resolve) => setTimeout(resolve, 500));
}

const crashReports = (events) => events.filter((body) => body.includes('UNCLEAN_SHUTDOWN'));
const appOpens = (events) => events.filter((body) => body.includes('"event_name":"app_open"'));

describe('ending the application', { timeout: 180000 }, () => {
  let service;
  const profiles = [];
  const running = [];

  before(async () => {
    service = await startSilentService();
  });

  after(async () => {
    for (const app of running) await app.stop();
    for (const profile of profiles) await removeProfile(profile);
    service?.stop();
  });

  async function launch(profile) {
    const app = await launchApp({ profile, env: service.env });
    running.push(app);
    return app;
  }

  // A first start in a fresh profile, once it has reported app_open; reports of the apps of
  // earlier tests must not stand in for this one's.
  async function firstStart() {
    const profile = await createProfile();
    profiles.push(profile);
    service.events.length = 0;
    const app = await launch(profile);
    await waitFor(async () => appOpens(service.events).length >= 1, { what: 'the first app_open' });
    return { profile, app, main: await app.page('main') };
  }

  // The next start in `profile`, which must report no crash.
  async function startReportingNoCrash(profile) {
    service.events.length = 0;
    const app = await launch(profile);
    await waitFor(async () => appOpens(service.events).length >= 1, { what: 'the next app_open' });
    // The crash report goes out before app_open; give a late one a moment all the same.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(crashReports(service.events), []);
    return app;
  }

  test('a quit while requests wait on a silent server ends with exit code 0 within 3 seconds', async () => {
    const app = await launch();
    profiles.push(app.profile);
    const main = await app.page('main');
    await startWaitingRequests(main, service.base);

    const asked = Date.now();
    main.evaluate(() => window.__QUORVEL__.invoke('window_close')).catch(() => {});
    assert.deepEqual(await app.exited, { code: 0, signal: null });
    const took = Date.now() - asked;
    assert.ok(took < 3000, `the quit took ${took} ms`);
  });

  test('a quit is a clean close: the next start reports no crash, and a killed run is reported once', async () => {
    const { profile, app: first, main } = await firstStart();
    main.evaluate(() => window.__QUORVEL__.invoke('window_close')).catch(() => {});
    assert.deepEqual(await first.exited, { code: 0, signal: null });
    const second = await startReportingNoCrash(profile);

    // The page's local storage reaches the disk a few seconds after a write; a kill before then
    // would take the running mark with it.
    await new Promise((resolve) => setTimeout(resolve, 7000));
    second.child.kill('SIGKILL');
    await second.exited;
    service.events.length = 0;
    await launch(profile);
    await waitFor(async () => crashReports(service.events).length >= 1, { what: 'the crash report after a kill' });
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} (a session ending) quits like a quit: what a page wrote just before is kept, and no crash is reported`, async () => {
      const { profile, app: first, main } = await firstStart();
      await startWaitingRequests(main, service.base);
      // Written moments before the signal: the engine has not written it out on its own yet.
      await main.evaluate(() => localStorage.setItem('probe:signal', 'kept'));
      first.child.kill(signal);
      assert.deepEqual(await first.exited, { code: 0, signal: null });
      const second = await startReportingNoCrash(profile);
      assert.equal(await (await second.page('main')).evaluate(() => localStorage.getItem('probe:signal')), 'kept');
    });
  }

  test('a restart while requests wait on a silent server starts the program again at once', async () => {
    const app = await launch();
    profiles.push(app.profile);
    const main = await app.page('main');
    await startWaitingRequests(main, service.base);
    const starts = async () => (await app.logText()).split('[autostart] init marker exists').length - 1;
    const before = await starts();

    const asked = Date.now();
    main.evaluate(() => window.__QUORVEL__.invoke('process:restart', {})).catch(() => {});
    await app.browser.close().catch(() => {});
    await waitFor(async () => (await starts()) > before, { timeout: 15000, what: 'the restarted program to start' });
    const took = Date.now() - asked;
    assert.ok(app.running, 'the restarted program runs in the same process');
    // The old program's end and the new one's start up to its setup step.
    assert.ok(took < 8000, `the restart took ${took} ms`);
  });
});
