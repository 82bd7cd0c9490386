// Task board figures in Chromium against the reference service, with 1,000 tasks in 10 groups (a
// fifth with subtasks): board open to list painted, status card and filter changes to repaint,
// and frame times while a task is dragged down the list. Prints figures, judges nothing.
// Usage: node page/e2e/bench/task-board.mjs [runs]
import { waitFor } from '../harness/app.mjs';
import { startBrowserSite } from '../harness/browser-site.mjs';

const runs = Number(process.argv[2] ?? 5);
const GROUPS = 10;
const TASKS = 1000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
};
const figure = (values) => `median ${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}, ${values.length} runs)`;

async function seed(service, token) {
  const groups = [];
  for (let index = 0; index < GROUPS; index += 1) {
    groups.push(await service.call('POST', '/todo-groups', { token, body: { name: `分组 ${index + 1}` } }));
  }
  const now = Math.floor(Date.now() / 1000);
  const bodies = Array.from({ length: TASKS }, (_, index) => ({
    name: `任务 ${index + 1}`,
    group_id: groups[index % GROUPS].id,
    priority: ['high', 'medium', 'low'][index % 3],
    start_at: now + (index % 30) * 86400 - 5 * 86400,
    due_at: now + (index % 30) * 86400 - 5 * 86400 + 7200,
    subtasks: index % 5 === 0 ? [{ name: '子任务一' }, { name: '子任务二' }, { name: '子任务三' }] : undefined,
  }));
  // A few requests at a time keep the service busy without queueing a thousand at once.
  for (let start = 0; start < bodies.length; start += 20) {
    await Promise.all(bodies.slice(start, start + 20).map((body) => service.call('POST', '/todos', { token, body })));
  }
}

/** Runs `action` in the page and answers the milliseconds until `settled` holds after two frames. */
const timeToPaint = (page, action, settled) =>
  page.evaluate(
    async ([actionSource, settledSource]) => {
      const act = new Function(actionSource);
      const done = new Function(`return (${settledSource})`);
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
      const started = performance.now();
      act();
      for (let tries = 0; tries < 600 && !done(); tries += 1) await frame();
      await frame();
      await frame();
      return performance.now() - started;
    },
    [action, settled],
  );

const running = await startBrowserSite();
try {
  const { service, site, browser } = running;
  const { token, user } = await service.signIn('13912349901');
  await seed(service, token);

  const page = await browser.context.newPage();
  await page.goto(`${site.origin}/index.html`);
  await page.evaluate(
    ([value, account]) => {
      localStorage.clear();
      localStorage.setItem('quorvel-tandel.auth.token', value);
      localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token: value, user: account, requiresPhoneBinding: false }));
    },
    [token, user],
  );
  await page.goto(`${site.origin}/index.html#/`);
  await page.reload();
  await page.waitForSelector('[data-view="home"]');
  // The first opening loads every task into the store; the measured openings start from it.
  await page.click('[data-action="open-task-board"]');
  await waitFor(async () => (await page.textContent('[data-status-card="全部"]')).includes(String(TASKS)), { timeout: 60000, what: 'all tasks on the board' });
  await page.click('[data-action="board-back"]');

  const opening = [];
  for (let run = 0; run < runs; run += 1) {
    await page.waitForSelector('[data-view="home"]');
    opening.push(
      await timeToPaint(
        page,
        'document.querySelector(\'[data-action="open-task-board"]\').click()',
        "document.querySelector('[data-board-task-id]') !== null",
      ),
    );
    await page.click('[data-action="board-back"]');
  }
  await page.click('[data-action="open-task-board"]');
  await page.waitForSelector('[data-board-task-id]');

  const cards = [];
  for (let run = 0; run < runs; run += 1) {
    for (const card of ['已逾期', '全部']) {
      cards.push(
        await timeToPaint(
          page,
          `document.querySelector('[data-status-card="${card}"]').click()`,
          `document.querySelector('[data-status-card="${card}"]').getAttribute('aria-pressed') === 'true' && document.querySelector('[data-board-task-id]') !== null`,
        ),
      );
    }
  }

  const filters = [];
  for (let run = 0; run < runs; run += 1) {
    await page.click('[data-popover-trigger="filter"]');
    await page.click('[data-filter-field="priority"]');
    await page.click('[data-filter-values="start"] [data-filter-value="高"]');
    filters.push(
      await timeToPaint(
        page,
        'document.querySelector(\'[data-action="filter-apply"]\').click()',
        "document.querySelector('[data-popover-trigger=\"filter\"]').classList.contains('toolbar-button--active') && document.querySelector('[data-board-task-id]') !== null",
      ),
    );
    await page.click('[data-popover-trigger="filter"]');
    await page.click('[data-action="filter-clear"]');
    await page.waitForSelector('[data-popover-trigger="filter"]:not(.toolbar-button--active)');
  }

  // A drag down the first group's rows with the real mouse while frame intervals are recorded.
  await page.evaluate(() => {
    window.__frames = [];
    let last = performance.now();
    const tick = (now) => {
      window.__frames.push(now - last);
      last = now;
      if (window.__recording) requestAnimationFrame(tick);
    };
    window.__recording = true;
    requestAnimationFrame(tick);
  });
  const rows = page.locator('[data-board-task-id]');
  const handle = await rows.nth(0).locator('.drag-handle').boundingBox();
  await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await page.mouse.down();
  for (let step = 0; step < 120; step += 1) {
    await page.mouse.move(handle.x + 200, handle.y + 10 + (step % 60) * 9);
  }
  await page.mouse.move(handle.x + 200, handle.y + 5);
  await page.mouse.up();
  const frames = await page.evaluate(() => {
    window.__recording = false;
    return window.__frames.slice(1);
  });

  console.log(`task board, ${TASKS} tasks in ${GROUPS} groups:`);
  console.log(`  board open to list painted: ${figure(opening)}`);
  console.log(`  status card change to repaint: ${figure(cards)}`);
  console.log(`  filter applied to repaint: ${figure(filters)}`);
  console.log(`  frame times while dragging: p95 ${percentile(frames, 0.95).toFixed(1)} ms, median ${median(frames).toFixed(1)} ms over ${frames.length} frames`);
} finally {
  await running.stop();
}
process.exit(0);
