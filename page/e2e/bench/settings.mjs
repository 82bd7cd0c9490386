// Settings figures against the reference service on loopback: the settings view opened in
// Chromium until every section is filled from the service, the calls it makes on opening, and a
// 5 MB avatar upload. Prints figures; never fails on them.
import { performance } from 'node:perf_hooks';
import { signInThroughView } from '../harness/app-input.mjs';
import { startBrowserSite } from '../harness/browser-site.mjs';

const OPEN_CALLS = ['/me', '/me/settings', '/me/wechat-binding', '/me/integration-bindings', '/memories/count'];
const ROUNDS = 15;

function figures(label, samples, target) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  console.log(`[settings] ${label}: median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms over ${samples.length} (target under ${target} ms)`);
}

const running = await startBrowserSite();
try {
  const { service, site, browser } = running;
  const phone = '13912359999';
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(`${site.origin}/index.html`);
  await signInThroughView(page, service, phone);
  const token = await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));

  const api = async (path, init = {}) => {
    const response = await fetch(`${service.apiBaseUrl}${path}`, { ...init, headers: { Authorization: `Bearer ${token}`, ...init.headers } });
    await response.arrayBuffer();
    if (!response.ok) throw new Error(`${path} answered ${response.status}`);
  };

  const opening = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const started = performance.now();
    await Promise.all(OPEN_CALLS.map((path) => api(path)));
    opening.push(performance.now() - started);
  }
  figures('the opening calls in parallel', opening, 300);

  // In the page: from the navigation until the sections hold the service's answers (the account
  // name in the navigation and both channel rows).
  const views = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    await page.evaluate(() => (location.hash = '#/'));
    await page.waitForSelector('[data-view="home"]');
    const elapsed = await page.evaluate(async () => {
      const started = performance.now();
      location.hash = '#/settings';
      const filled = () =>
        document.querySelector('[data-testid="nav-name"]')?.textContent === '用户9999' &&
        document.querySelectorAll('[data-section="sync"] .setting-row').length === 2 &&
        !document.querySelector('[aria-busy="true"]');
      while (!filled()) await new Promise((resolve) => requestAnimationFrame(resolve));
      // Give the open's requests a chance to settle before stopping the clock.
      await new Promise((resolve) => setTimeout(resolve, 0));
      return performance.now() - started;
    });
    views.push(elapsed);
  }
  figures('settings view opened and filled', views, 300);

  const avatar = Buffer.alloc(5 * 1024 * 1024);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(avatar);
  const uploads = [];
  for (let round = 0; round < 8; round += 1) {
    const form = new FormData();
    form.append('file', new Blob([avatar], { type: 'image/png' }), 'avatar.png');
    const started = performance.now();
    await api('/me/avatar', { method: 'PATCH', body: form });
    uploads.push(performance.now() - started);
  }
  figures('5 MB avatar upload', uploads, 500);
} finally {
  await running.stop();
}
