// The real executable: pages from the app scheme, the command bridge, hiding on close, one instance.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { launchAgain, launchApp, removeProfile, waitFor } from './harness/app.mjs';

describe('the app shell', { timeout: 120000 }, () => {
  let app;
  let main;
  // A page of another origin; the pages may frame it only as the service's host (the content
  // security policy refuses frames from anywhere else).
  let foreign;

  before(async () => {
    foreign = createServer((request, response) => {
      response.setHeader('content-type', 'text/html');
      response.end('<!doctype html><title>foreign</title><p>foreign</p>');
    });
    await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
    app = await launchApp({ env: { QUORVEL_API_BASE_URL: `http://127.0.0.1:${foreign.address().port}/api/v1` } });
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    foreign?.close();
  });

  test('the main page is served from the app scheme without the network', async () => {
    // The fragment is the router's location inside the page.
    assert.match(main.url(), /^app:\/\/localhost\/index\.html(#.*)?$/);
    await waitFor(() => main.evaluate(() => document.querySelector('#app')?.childElementCount > 0), {
      what: 'the page to mount',
    });
    const resources = await main.evaluate(() => [
      ...[...document.scripts].map((script) => script.src),
      ...[...document.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.href),
    ]);
    assert.ok(resources.length >= 2, `scripts and style sheets: ${resources}`);
    for (const resource of resources) assert.match(resource, /^app:\/\/localhost\//);
    assert.equal(await main.evaluate(() => document.documentElement.lang), 'zh-CN');
  });

  test('invoke answers a real command and it reaches the log', async () => {
    const answers = await main.evaluate(async () => ({
      installer: await window.__QUORVEL__.invoke('read_installer_source', {}),
      debug: await window.__QUORVEL__.invoke('debug_frontend_event', {
        scope: 'today',
        event: 'open',
        payload: { edge: 'right', title: '今日任务 ✓', ratio: 0.5, at: 1797350400 },
      }),
    }));
    assert.deepEqual(answers, { installer: null, debug: null });
    const log = await waitFor(async () => {
      const text = await app.logText();
      return text.includes('[frontend-debug] today:open') ? text : undefined;
    }, { what: 'the log record' });
    assert.match(log, /\[quorvel_tandrel_lib::commands::app\]\[info\] \[frontend-debug\] today:open/);
    // Arguments cross as a value: texts keep every character, whole numbers stay integers.
    assert.match(log, /\[frontend-debug\] payload=\{\n {2}"at": 1797350400,\n {2}"edge": "right",\n {2}"ratio": 0\.5,\n {2}"title": "今日任务 ✓"\n\}/);
  });

  test('an unknown command and a bad argument are rejected with readable texts', async () => {
    const errors = await main.evaluate(async () => {
      const rejection = (promise) => promise.then(() => 'resolved', (error) => error);
      return {
        unknown: await rejection(window.__QUORVEL__.invoke('no_such_command', {})),
        badType: await rejection(window.__QUORVEL__.invoke('debug_frontend_event', { scope: 1, event: 'x', payload: null })),
        missing: await rejection(window.__QUORVEL__.invoke('debug_api_request', { method: 'GET' })),
      };
    });
    assert.equal(errors.unknown, 'command no_such_command not found');
    assert.equal(
      errors.badType,
      'invalid args `scope` for command `debug_frontend_event`: invalid type: integer `1`, expected a string',
    );
    assert.equal(
      errors.missing,
      'invalid args `url` for command `debug_api_request`: command debug_api_request missing required key url',
    );
  });

  test('a foreign frame inside a page gets no bridge', async () => {
    const address = `http://127.0.0.1:${foreign.address().port}/`;
    try {
      await main.evaluate((source) => {
        const frame = document.createElement('iframe');
        frame.id = 'foreign-frame';
        frame.src = source;
        document.body.append(frame);
      }, address);
      const frame = await waitFor(async () => main.frames().find((candidate) => candidate.url() === address), {
        what: 'the foreign frame',
      });
      await frame.waitForLoadState('domcontentloaded');
      assert.equal(await frame.evaluate(() => typeof window.__QUORVEL__), 'undefined');
      assert.equal(await frame.evaluate(() => typeof window.__QUORVEL_SETTINGS__), 'undefined');
    } finally {
      await main.evaluate(() => document.getElementById('foreign-frame')?.remove());
    }
  });

  test('the page cannot navigate the window away from the app', async () => {
    await main.evaluate(() => {
      window.location.href = 'http://127.0.0.1:9/elsewhere';
    });
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.match(main.url(), /^app:\/\/localhost\//);
  });

  test('a close request hides the main window while the process lives on', async () => {
    const shown = await waitFor(async () => (await app.mainWindow())?.mapState === 'IsViewable', {
      what: 'the main window to be shown',
    });
    assert.ok(shown);
    await main.evaluate(() => window.close());
    await waitFor(async () => (await app.mainWindow())?.mapState === 'IsUnMapped', {
      what: 'the main window to hide',
    });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.ok(app.running, 'the process must keep running');
  });

  test('a second launch exits and brings the first instance’s main window back', async () => {
    const second = await launchAgain(app.profile, app.environment);
    assert.equal(second.code, 0, second.output);
    await waitFor(async () => (await app.mainWindow())?.mapState === 'IsViewable', {
      what: 'the main window to be shown again',
    });
    assert.ok(app.running);
    assert.equal(await main.evaluate(() => window.__QUORVEL__.label), 'main', 'the page state survives');
  });
});
