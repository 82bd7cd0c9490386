// The today window's view in Chromium against the reference service, printed, never asserted:
// - from the view's code in hand (it mounts then) to the first painted timeline, with 5,000
//   records in the cache, and the whole start from the page's script;
// - without the shell, a 5,000-record cache changed by another page of the same origin: from its
//   write until the change is drawn here (the app's own path, through the shell, is measured on
//   the executable by today-view-app.mjs).
// Usage: node page/e2e/bench/today-view.mjs [runs]
import { startBrowserSite } from '../harness/browser-site.mjs';

const runs = Number(process.argv[2] ?? 10);
const DAY = 86400;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const figure = (name, values) => console.log(`[bench] ${name}: median ${median(values).toFixed(1)} ms, p95 ${p95(values).toFixed(1)} ms (${values.length} runs)`);

const site = await startBrowserSite();
try {
  const { token, user } = await site.service.signIn('13900009999');
  const dayStart = Math.floor((Date.now() / 1000 + 8 * 3600) / DAY) * DAY - 8 * 3600;
  const records = Array.from({ length: 5000 }, (_, index) => {
    const start = dayStart - DAY + ((index * 7919) % (30 * DAY));
    return { id: `T${index}`, user_id: user.id, name: `任务 ${index}`, start_at: start, due_at: start + 3600, subtasks: [{ id: `S${index}`, name: '子任务', sort_order: 0 }] };
  });
  const cacheKey = `quorvel-tandel.todo-cache.v2.${encodeURIComponent(user.id)}`;
  // The service holds none of these records: its answers would rightly empty the day and the
  // cache. The figures are about the cache, so the to-do requests of both windows (the day's, the
  // main window's full load) are left unanswered.
  await site.browser.context.route((url) => url.pathname.startsWith('/api/v1/todos'), () => {});
  const page = await site.browser.context.newPage();
  await page.setViewportSize({ width: 380, height: 600 });
  // The page as the today window sees itself (the view alone, without the main window's board
  // and its own work on the cache); the stand-in shell answers no command.
  await page.addInitScript(() => {
    const refuse = () => Promise.reject(new Error('no shell in this figure'));
    window.__QUORVEL__ = { label: 'today-floating', invoke: refuse, emit: refuse, listen: () => Promise.resolve(() => {}) };
    // Registered before the view's own listener: the moment the engine hands the change over.
    window.addEventListener('storage', () => (window.__storageArrivedAt = Date.now()));
    // The first task title drawn is marked for the engine's element timing, which reports when
    // it was painted (work queued after that paint does not count).
    new MutationObserver((_, observer) => {
      const title = document.querySelector('[data-timeline] [data-task-key] .task-title');
      if (!title) return;
      title.setAttribute('elementtiming', 'first-task');
      observer.disconnect();
    }).observe(document, { subtree: true, childList: true });
  });
  await page.goto(`${site.site.origin}/`);
  await page.evaluate(({ token, user, cacheKey, records }) => {
    localStorage.setItem('quorvel-tandel.auth.token', token);
    localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token, user, requiresPhoneBinding: false }));
    localStorage.setItem(cacheKey, JSON.stringify(records));
  }, { token, user, cacheKey, records });

  await page.goto(`${site.site.origin}/#/today-memo`);
  const mounts = [];
  const starts = [];
  for (let run = 0; run < runs; run += 1) {
    await page.reload({ waitUntil: 'commit' });
    const { painted, pageScript, viewCode } = await page.evaluate(
      () =>
        new Promise((resolve) => {
          new PerformanceObserver((list) => {
            const entry = list.getEntries().find((item) => item.identifier === 'first-task');
            if (!entry) return;
            const scripts = performance.getEntriesByType('resource').filter((item) => /\/assets\/[^/]*\.js$/.test(item.name));
            const pageScript = scripts.find((item) => /\/assets\/index-[^/]*\.js$/.test(item.name));
            // The view's code: the scripts loaded before the view mounted (the lunar calendar
            // is loaded by the mounted view, apart).
            const viewCode = scripts.filter((item) => !/chinese-calendar/.test(item.name) && item.responseEnd <= entry.renderTime);
            resolve({
              painted: entry.renderTime,
              pageScript: pageScript?.responseEnd ?? 0,
              viewCode: Math.max(...viewCode.map((item) => item.responseEnd)),
            });
          }).observe({ type: 'element', buffered: true });
        }),
    );
    mounts.push(painted - viewCode);
    starts.push(painted - pageScript);
  }
  // The view mounts once its code is in: from then to the painted timeline is the mount.
  figure("the view's mount (its code in hand) to the first painted timeline (5,000 cached records)", mounts);
  figure('  the whole start: page script received to the first painted timeline, with the view\'s code fetched', starts);

  const other = await site.browser.context.newPage();
  await other.goto(`${site.site.origin}/`);
  // A page in the background has its frames throttled; the measured view stays in front.
  await page.bringToFront();
  const changes = [];
  const deliveries = [];
  const redraws = [];
  for (let run = 0; run < runs; run += 1) {
    const name = `改名 ${run}`;
    await page.evaluate((name) => {
      window.__drawn = new Promise((resolve) => {
        // Only the changed card is looked at, so the watching costs next to nothing.
        const observer = new MutationObserver(() => {
          if (document.querySelector('[data-task-key="T0"] .task-title')?.textContent === name) {
            observer.disconnect();
            requestAnimationFrame(() => resolve(Date.now()));
          }
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
      });
    }, name);
    const written = await other.evaluate(({ cacheKey, name, start }) => {
      const list = JSON.parse(localStorage.getItem(cacheKey));
      list[0] = { ...list[0], name, start_at: start, due_at: start + 3600 };
      const text = JSON.stringify(list);
      const at = Date.now();
      localStorage.setItem(cacheKey, text);
      return at;
    }, { cacheKey, name, start: dayStart + 10 * 3600 });
    const [drawn, arrived] = await page.evaluate(async () => [await window.__drawn, window.__storageArrivedAt]);
    changes.push(drawn - written);
    deliveries.push(arrived - written);
    redraws.push(drawn - arrived);
  }
  // Without the shell the storage change is the only news of the write. A change of a text this
  // size takes the engine hundreds of milliseconds to hand to another page, whatever the page does
  // (in a page sharing the writer's renderer process too; a message sent beside it arrives sooner,
  // but a read then still finds the old value in another process). In the app the writing window
  // announces the change through the shell with the changed record, and the today window draws
  // it without that wait: today-view-app.mjs measures that on the executable.
  figure('without the shell, a 5,000-record cache changed by another page: from its write to the change drawn here', changes);
  figure('  of which the engine hands the storage change over', deliveries);
  figure('  of which this view re-reads the cache and redraws', redraws);
} finally {
  await site.stop();
}
