// The content security policy of the app's pages in the real executable: a script written into the
// page, a script from another origin and eval do not run; the page itself and the shell's bridge do.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { launchApp, removeProfile, waitFor } from './harness/app.mjs';

describe('the content security policy', { timeout: 120000 }, () => {
  let server;
  let foreignRequests = 0;
  let app;
  let main;

  before(async () => {
    // Another origin offering a script; nothing may even ask for it.
    server = createServer((request, response) => {
      foreignRequests += 1;
      response.writeHead(200, { 'content-type': 'text/javascript' });
      response.end('window.__foreignRan = true;');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    app = await launchApp();
    main = await app.page('main');
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="login"]') !== null), {
      what: 'the sign-in view',
    });
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    server?.close();
  });

  test('the policy is in the page before anything else of its head', async () => {
    const policy = await main.evaluate(() => {
      const first = document.head.firstElementChild;
      return first?.getAttribute('http-equiv') === 'Content-Security-Policy' ? first.getAttribute('content') : null;
    });
    assert.match(policy ?? '', /script-src 'self';/);
    assert.match(policy ?? '', /object-src 'none';/);
    assert.match(policy ?? '', /base-uri 'none';/);
    assert.doesNotMatch(policy ?? '', /unsafe-eval/);
  });

  test('an inline script written into the page does not run', async () => {
    const ran = await main.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.append(script);
      await new Promise((resolve) => setTimeout(resolve, 200));
      return window.__inlineRan === true;
    });
    assert.equal(ran, false);
  });

  test('a script from another origin is not even fetched', async () => {
    const ran = await main.evaluate(async (url) => {
      const script = document.createElement('script');
      script.src = url;
      const outcome = new Promise((resolve) => {
        script.onload = () => resolve('loaded');
        script.onerror = () => resolve('blocked');
      });
      document.head.append(script);
      return { outcome: await outcome, ran: window.__foreignRan === true };
    }, `http://127.0.0.1:${server.address().port}/evil.js`);
    assert.deepEqual(ran, { outcome: 'blocked', ran: false });
    assert.equal(foreignRequests, 0);
  });

  test('a frame from a host that is neither the QR-authorisation host nor the service is refused', async () => {
    const address = `http://127.0.0.1:${server.address().port}/frame`;
    const before = foreignRequests;
    await main.evaluate((source) => {
      const frame = document.createElement('iframe');
      frame.id = 'refused-frame';
      frame.src = source;
      document.body.append(frame);
    }, address);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(main.frames().some((frame) => frame.url() === address), false);
    assert.equal(foreignRequests, before, 'the host is not even asked');
    await main.evaluate(() => document.getElementById('refused-frame')?.remove());
  });

  test('eval is refused', async () => {
    // Run from a timer of the page: code the debugging protocol evaluates directly may use eval.
    const answer = await main.evaluate(
      () =>
        new Promise((resolve) => {
          setTimeout(() => {
            try {
              // eslint-disable-next-line no-eval
              resolve(String(eval('1 + 1')));
            } catch (error) {
              resolve(error.name);
            }
          }, 0);
        }),
    );
    assert.equal(answer, 'EvalError');
  });

  test('the shell bridge still answers', async () => {
    assert.equal(typeof (await main.evaluate(() => window.__QUORVEL__.invoke('app:version').catch(String))), 'string');
  });
});
