// Browser mode: the built page in headless Chromium against the reference service.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { observe, resetOriginStorage } from './harness/browser.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

function hashRoute(url) {
  const hash = new URL(url).hash.replace(/^#/, '');
  const [path, query = ''] = hash.split('?');
  return { path, query: Object.fromEntries(new URLSearchParams(query)) };
}

function snakeCaseKeys(value, trail = '') {
  if (Array.isArray(value)) return value.flatMap((item, index) => snakeCaseKeys(item, `${trail}[${index}]`));
  if (value === null || typeof value !== 'object') return [];
  return Object.entries(value).flatMap(([key, inner]) => [
    ...(/^[a-z0-9_]+$/.test(key) ? [] : [`${trail}.${key}`]),
    ...snakeCaseKeys(inner, `${trail}.${key}`),
  ]);
}

describe('the page in a plain browser', { timeout: 180000 }, () => {
  let running;
  let service;
  let site;
  let browser;

  before(async () => {
    running = await startBrowserSite();
    ({ service, site, browser } = running);
  });

  after(async () => {
    await running?.stop();
  });

  async function openPage(fragment, { token } = {}) {
    const page = await browser.context.newPage();
    const seen = observe(page);
    await resetOriginStorage(page, site.origin, token ? { 'quorvel-tandel.auth.token': token } : {});
    // Only what the page does from its load on counts.
    seen.requests.length = 0;
    seen.consoleLines.length = 0;
    await page.goto(`${site.origin}/index.html#${fragment}`);
    return { page, ...seen };
  }

  test('without a token the page lands on the sign-in view with the redirect', async () => {
    const { page } = await openPage('/');
    await page.waitForSelector('[data-view="login"]');
    assert.deepEqual(hashRoute(page.url()), { path: '/login', query: { redirect: '/' } });
    assert.equal(await page.getAttribute('.app-shell', 'data-window-role'), 'main');

    await page.evaluate(() => (window.location.hash = '#/today-memo'));
    await waitFor(async () => hashRoute(page.url()).query.redirect === '/today-memo', { what: 'the redirect of /today-memo' });
    assert.equal(hashRoute(page.url()).path, '/login');
    await page.close();
  });

  test('with a token it reaches "/", and its requests carry the bearer token and snake-case bodies', async () => {
    const { token } = await service.signIn('13900000001');
    const { page, requests, consoleLines } = await openPage('/', { token });
    await page.waitForSelector('[data-view="home"]');
    assert.deepEqual(hashRoute(page.url()), { path: '/', query: {} });

    await waitFor(async () => consoleLines.some((line) => line.startsWith('[quorvel:app] session:success')), {
      what: 'the session check to succeed',
    });
    const me = requests.find((request) => request.url === `${service.apiBaseUrl}/me` && request.method === 'GET');
    assert.ok(me, 'the session check asks for the account');
    assert.equal(me.headers.authorization, `Bearer ${token}`);
    assert.equal(me.headers['content-type'], 'application/json');

    const appOpen = await waitFor(
      async () =>
        requests.find((request) => request.url === `${service.apiBaseUrl}/events` && request.method === 'POST' && request.body?.includes('"event_name":"app_open"')),
      { what: 'the app_open report' },
    );
    assert.equal(appOpen.headers.authorization, `Bearer ${token}`);
    const record = JSON.parse(appOpen.body);
    assert.deepEqual(snakeCaseKeys(record), []);
    assert.equal(record.event_name, 'app_open');
    assert.equal(record.properties.is_logged_in, true);
    assert.deepEqual(record.view, { type: 'desktop_window', url: '', path: '/', title: 'Quorvel', referrer: '', name: 'App', module: 'app' });
    assert.equal(record.platform, 'linux');
    await page.close();
  });

  test('an invalid session signs out and returns to the sign-in view', async () => {
    const { page, consoleLines } = await openPage('/', { token: 'not-a-session' });
    await waitFor(async () => hashRoute(page.url()).path === '/login', { what: 'the sign-in view' });
    await page.waitForSelector('[data-view="login"]');
    assert.equal(await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token')), null);
    // Outside the app there is no reminder window to hide: the failure is logged, nothing breaks.
    await waitFor(async () => consoleLines.some((line) => line.startsWith('[task-reminder] hide reminder window failed')), {
      what: 'the logged hide failure',
    });
    await page.close();
  });

  test('a toast appears at the top centre of the window', async () => {
    const { page } = await openPage('/login');
    await page.click('button[aria-label="最小化"]');
    const toast = page.locator('.toast', { hasText: '已最小化到后台' });
    await toast.waitFor();
    const box = await toast.boundingBox();
    const width = await page.evaluate(() => window.innerWidth);
    assert.ok(Math.abs(box.x + box.width / 2 - width / 2) <= 1, `centred: ${JSON.stringify(box)}`);
    assert.ok(box.y >= 0 && box.y < 60, `at the top: ${JSON.stringify(box)}`);
    assert.equal(await page.getAttribute('.toast-host', 'aria-live'), 'polite');

    await page.click('button[aria-label="关闭"]');
    await page.locator('.toast[data-toast-type="warning"]', { hasText: '浏览器预览中不会关闭窗口' }).waitFor();
    await toast.waitFor({ state: 'detached', timeout: 5000 });
    await page.close();
  });
});
