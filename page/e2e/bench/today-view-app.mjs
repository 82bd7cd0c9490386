// The today window of the real executable, printed, never asserted: a 5,000-record to-do cache
// changed by the main window (a task completed or reopened there, through the app's own code),
// from the main window's write of the cache until the change is drawn in the today window. The
// app carries the change to the other window the way it always does: the writing window announces
// it through the shell, and the engine's own storage change follows. The windows share one
// renderer process, so the main window's own work after its write (its listeners, its saved state,
// the engine handing the multi-megabyte value back to the storage observers) comes first.
// Usage: node page/e2e/bench/today-view-app.mjs [runs]
import { click, invoke, signInThroughView } from '../harness/app-input.mjs';
import { removeProfile, waitFor } from '../harness/app.mjs';
import { launchAppAgainst, startReferenceService } from '../harness/service.mjs';

const runs = Number(process.argv[2] ?? 10);
const RECORDS = 5000;
const DAY = 86400;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const figure = (name, values) => console.log(`[bench] ${name}: median ${median(values).toFixed(1)} ms, p95 ${p95(values).toFixed(1)} ms (${values.length} runs)`);

const phone = '13900008888';
const service = await startReferenceService();
let app;
try {
  const { token, user } = await service.signIn(phone);
  const dayStart = Math.floor((Date.now() / 1000 + 8 * 3600) / DAY) * DAY - 8 * 3600;
  // The measured task opens the morning; the others spread over 30 days from yesterday, all on
  // the service, so every load of the app keeps them.
  const target = await service.call('POST', '/todos', { token, body: { name: '基准任务', start_at: dayStart + 6 * 3600, due_at: dayStart + 7 * 3600 } });
  for (let next = 1; next < RECORDS; ) {
    const batch = [];
    for (; next < RECORDS && batch.length < 16; next += 1) {
      const start = dayStart - DAY + ((next * 7919) % (30 * DAY));
      batch.push(service.call('POST', '/todos', { token, body: { name: `任务 ${next}`, start_at: start, due_at: start + 3600 } }));
    }
    await Promise.all(batch);
  }
  service.endCodeCooldown(phone);
  app = await launchAppAgainst(service);
  const main = await app.page('main');
  await signInThroughView(main, service, phone);
  const cacheKey = `quorvel-tandel.todo-cache.v2.${encodeURIComponent(user.id)}`;
  await waitFor(() => main.evaluate((key) => (JSON.parse(localStorage.getItem(key) ?? '[]').length >= 5000 ? true : undefined), cacheKey), {
    timeout: 120000,
    what: 'the whole list in the cache',
  });
  await invoke(main, 'open_today_window', { view: 'today' });
  const today = await app.page('today-floating');
  await main.evaluate(() => (window.location.hash = '#/today-memo'));
  const card = `[data-task-key="${target.id}"]`;
  for (const page of [main, today]) {
    await waitFor(() => page.evaluate((query) => document.querySelector(query) !== null || undefined, card), { timeout: 60000, what: 'the task on screen' });
  }
  // Settle: the windows' first loads of the day are over before the figures start.
  await new Promise((resolve) => setTimeout(resolve, 3000));

  await main.evaluate((key) => {
    const set = Storage.prototype.setItem;
    window.__cacheWrites = [];
    Storage.prototype.setItem = function (name, value) {
      if (name === key) window.__cacheWrites.push(performance.timeOrigin + performance.now());
      return set.call(this, name, value);
    };
  }, cacheKey);
  // The announcement through the shell, seen on the web channel's transport of each window.
  await main.evaluate(() => {
    const transport = window.qt.webChannelTransport;
    const send = transport.send.bind(transport);
    window.__announced = [];
    transport.send = (message) => {
      if (String(message).includes('todo:cache-updated')) window.__announced.push(performance.timeOrigin + performance.now());
      send(message);
    };
  });
  await today.evaluate(() => {
    const transport = window.qt.webChannelTransport;
    const receive = transport.onmessage;
    window.__announcements = [];
    transport.onmessage = (message) => {
      if (String(message.data).includes('todo:cache-updated')) window.__announcements.push(performance.timeOrigin + performance.now());
      receive(message);
    };
  });
  await today.evaluate((key) => {
    window.addEventListener('storage', (event) => event.key === key && (window.__storageAt = performance.timeOrigin + performance.now()));
  }, cacheKey);

  const changes = [];
  const sent = [];
  const received = [];
  const storage = [];
  const redraws = [];
  for (let run = 0; run < runs; run += 1) {
    const done = run % 2 === 0;
    await today.evaluate(({ query, done }) => {
      window.__storageAt = undefined;
      window.__drawn = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if ((document.querySelector(`${query} .status-pill`)?.textContent?.trim() === '已完成') !== done) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()));
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
      });
    }, { query: card, done });
    await main.evaluate(() => (window.__cacheWrites = []));
    await main.evaluate(() => (window.__announced = []));
    await today.evaluate(() => (window.__announcements = []));
    await click(main, `${card} button.check`);
    const drawn = await today.evaluate(() => window.__drawn);
    const written = await waitFor(() => main.evaluate(() => window.__cacheWrites[0]), { what: "the main window's write" });
    changes.push(drawn - written);
    const [announced] = await main.evaluate(() => window.__announced.splice(0));
    const [heard] = await today.evaluate(() => window.__announcements.splice(0));
    if (announced !== undefined) sent.push(announced - written);
    if (heard !== undefined) received.push(heard - written);
    const arrived = await waitFor(() => today.evaluate(() => window.__storageAt), { timeout: 10000, what: 'the storage change' }).catch(() => undefined);
    if (arrived !== undefined) storage.push(arrived - written);
    // The today window's own part: from the first word of the change (either way) to the drawing.
    const heardFirst = Math.min(...[heard, arrived].filter((at) => at !== undefined && at <= drawn));
    if (Number.isFinite(heardFirst)) redraws.push(drawn - heardFirst);
    // The service, both windows and the cache settle before the next change.
    await new Promise((resolve) => setTimeout(resolve, 1500));
  }
  figure('in the app, a 5,000-record cache changed by the main window: from its write to the change drawn in the today window', changes);
  figure('  of which the main window announces it through the shell after its write', sent);
  figure('  of which the announcement reaches the today window', received);
  if (storage.length > 0) figure("  for comparison, the engine's storage change of the same write reaching the today window", storage);
  figure('  the today window, from the first word of the change to the change drawn (re-read and redrawn)', redraws);
} finally {
  await app?.stop();
  if (app) await removeProfile(app.profile);
  await service.stop();
}
