// Task board figures in Chromium against the reference service, with 1,000 tasks in 10 groups (a
// fifth with subtasks): board open to list painted, status card and filter changes to repaint,
// and frame times while a task is dragged down the list. Prints figures, judges nothing.
// Usage: node page/e2e/bench/task-board.mjs [runs]
import { startBrowserSite } from '../harness/browser-site.mjs';
import { figure, median, openSeededBoard, percentile, seedGroupedTasks, timeToPaint } from './board-bench-harness.mjs';

const runs = Number(process.argv[2] ?? 5);
const GROUPS = 10;
const TASKS = 1000;

const running = await startBrowserSite();
try {
  // The first opening loads every task into the store; the measured openings start from it.
  const page = await openSeededBoard(running, {
    phone: '13912349901',
    tasks: TASKS,
    seed: (service, token) => seedGroupedTasks(service, token, { groups: GROUPS, tasks: TASKS }),
  });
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
