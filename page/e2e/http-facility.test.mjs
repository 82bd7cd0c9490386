// The shell's HTTP client as the pages use it: streamed bodies, cancellation, and its scope.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { launchApp, removeProfile } from './harness/app.mjs';

describe('the HTTP facility', { timeout: 120000 }, () => {
  let server;
  let base;
  let app;
  let main;
  const releases = [];

  let outside;
  let outsideHits = 0;

  before(async () => {
    outside = createServer((request, response) => {
      outsideHits += 1;
      response.end('secret');
    });
    await new Promise((resolve) => outside.listen(0, '127.0.0.1', resolve));
    // /stream sends one chunk at once and each further chunk when the test releases it.
    server = createServer((request, response) => {
      // A redirect out of the scope (another loopback port) and one that stays inside it.
      if (request.url === '/api/v1/redirect-out') {
        response.writeHead(302, { location: `http://127.0.0.1:${outside.address().port}/secret` });
        response.end();
        return;
      }
      if (request.url === '/api/v1/redirect-in') {
        response.writeHead(302, { location: '/api/v1/landed' });
        response.end();
        return;
      }
      if (request.url === '/api/v1/stream') {
        response.writeHead(200, { 'content-type': 'text/event-stream', 'x-answer': 'streamed' });
        response.write('data: first\n\n');
        releases.push((text) => (text === null ? response.end() : response.write(text)));
        return;
      }
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        response.writeHead(404, 'Not Here', { 'content-type': 'application/json' });
        response.end(JSON.stringify({ code: 404, msg: 'NOT_FOUND', echo: body, method: request.method }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}/api/v1`;
    app = await launchApp({ env: { QUORVEL_API_BASE_URL: base } });
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    server?.closeAllConnections();
    server?.close();
    outside?.close();
  });

  const decode = (chunk) => (chunk === null ? null : Buffer.from(chunk.data, 'base64').toString('utf8'));

  test('a streamed body arrives chunk by chunk as the server sends it', async () => {
    const head = await main.evaluate(
      (url) => window.__QUORVEL__.invoke('http:fetch_stream', { method: 'GET', url, headers: [], body: null, timeout: 0 }),
      `${base}/stream`,
    );
    assert.equal(head.status, 200);
    assert.deepEqual(
      head.headers.find(([name]) => name === 'x-answer'),
      ['x-answer', 'streamed'],
    );
    const read = () => main.evaluate((id) => window.__QUORVEL__.invoke('http:read_chunk', { id }), head.id);
    assert.equal(decode(await read()), 'data: first\n\n');

    // The next read waits until the server sends more.
    let second;
    const pending = read().then((chunk) => (second = decode(chunk)));
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(second, undefined, 'a read must wait for the next chunk');
    releases.shift()('data: second\n\n');
    await pending;
    assert.equal(second, 'data: second\n\n');
  });

  test('cancelling mid-stream ends the body with an error', async () => {
    const head = await main.evaluate(
      (url) => window.__QUORVEL__.invoke('http:fetch_stream', { method: 'GET', url, headers: [], body: null, timeout: 0 }),
      `${base}/stream`,
    );
    const read = () => main.evaluate((id) => window.__QUORVEL__.invoke('http:read_chunk', { id }), head.id);
    assert.equal(decode(await read()), 'data: first\n\n');
    const waiting = read().then(
      () => 'resolved',
      (error) => String(error.message ?? error),
    );
    await main.evaluate((id) => window.__QUORVEL__.invoke('http:cancel', { id }), head.id);
    assert.match(await waiting, /cancelled/);
  });

  test('a whole answer keeps its HTTP error status, headers and body', async () => {
    const answer = await main.evaluate(
      (url) =>
        window.__QUORVEL__.invoke('http:fetch', {
          method: 'PATCH',
          url,
          headers: [['content-type', 'application/json']],
          body: '{"title":"提交周报"}',
          timeout: 5000,
        }),
      `${base}/todos/1`,
    );
    assert.equal(answer.status, 404);
    assert.equal(answer.statusText, 'Not Here');
    assert.deepEqual(JSON.parse(answer.body), { code: 404, msg: 'NOT_FOUND', echo: '{"title":"提交周报"}', method: 'PATCH' });
  });

  test('a URL outside the scope is refused', async () => {
    const refusal = await main.evaluate(() =>
      window.__QUORVEL__
        .invoke('http:fetch', { method: 'GET', url: 'http://127.0.0.1:9/secret', headers: [], body: null, timeout: 0 })
        .then(() => 'resolved', (error) => error),
    );
    assert.equal(refusal, 'url not allowed on the configured scope: http://127.0.0.1:9/secret');
  });

  test('a redirect is followed inside the scope and refused out of it, before the other host is reached', async () => {
    const fetch = (url) =>
      main.evaluate(
        (address) =>
          window.__QUORVEL__
            .invoke('http:fetch', { method: 'GET', url: address, headers: [], body: null, timeout: 5000 })
            .then((answer) => ({ status: answer.status, url: answer.url }), (error) => String(error)),
        url,
      );
    assert.deepEqual(await fetch(`${base}/redirect-in`), { status: 404, url: `${base}/landed` });
    const refusal = await fetch(`${base}/redirect-out`);
    assert.equal(refusal, `url not allowed on the configured scope: http://127.0.0.1:${outside.address().port}/secret`);
    assert.equal(outsideHits, 0);
  });
});
