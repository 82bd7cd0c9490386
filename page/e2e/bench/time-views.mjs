// Calendar and gantt figures in Chromium against the reference service, with 1,000 tasks over
// three months (a tenth of them multi-day): the month painted after the tab switch, a step and a
// mode switch to repaint, the gantt opened to its bars, and frame times while its timeline
// scrolls. Prints figures, judges nothing.
// Usage: node page/e2e/bench/time-views.mjs [runs]
import { startBrowserSite } from '../harness/browser-site.mjs';
import { figure, median, openSeededBoard, percentile, postTasks, timeToPaint as timeActionToPaint } from './board-bench-harness.mjs';

const runs = Number(process.argv[2] ?? 5);
const TASKS = 1000;
const DAY = 86400;

/** Tasks spread over the month before, this month and the month after; every tenth runs for days. */
async function seed(service, token) {
  const midnight = new Date();
  midnight.setHours(0, 0, 0, 0);
  const base = Math.floor(midnight.getTime() / 1000) - 30 * DAY;
  const bodies = Array.from({ length: TASKS }, (_, index) => {
    const start = base + (index % 90) * DAY + (8 + (index % 10)) * 3600;
    const length = index % 10 === 0 ? (2 + (index % 4)) * DAY : 3600;
    return { name: `任务 ${index + 1}`, priority: ['high', 'medium', 'low'][index % 3], start_at: start, due_at: start + length };
  });
  await postTasks(service, token, bodies);
}

/** Clicks `selector` in the page and answers the milliseconds until `settled` holds after two frames. */
const timeToPaint = (page, selector, settled) => timeActionToPaint(page, `document.querySelector(${JSON.stringify(selector)}).click()`, settled);

const running = await startBrowserSite();
try {
  const page = await openSeededBoard(running, { phone: '13912349918', tasks: TASKS, seed, viewport: { width: 1200, height: 800 } });

  const month = [];
  const steps = [];
  const modes = [];
  const gantt = [];
  for (let run = 0; run < runs; run += 1) {
    await page.click('[data-tab="list"]');
    await page.waitForSelector('[data-board-view="list"] [data-board-task-id]');
    month.push(await timeToPaint(page, '[data-tab="calendar"]', "document.querySelector('[data-calendar-view=\"month\"] .month-entry') !== null"));
    const title = await page.textContent('[data-calendar-title]');
    steps.push(await timeToPaint(page, '[data-calendar-step="next"]', `document.querySelector('[data-calendar-title]').textContent.trim() !== ${JSON.stringify(title.trim())}`));
    await page.click('[data-calendar-today]');
    modes.push(await timeToPaint(page, '[data-calendar-mode-button="week"]', "document.querySelector('[data-calendar-view=\"week\"] [data-calendar-grid]') !== null"));
    modes.push(await timeToPaint(page, '[data-calendar-mode-button="month"]', "document.querySelector('[data-calendar-view=\"month\"] .month-entry') !== null"));
    gantt.push(await timeToPaint(page, '[data-tab="gantt"]', "document.querySelector('[data-gantt-bar]') !== null"));
  }

  // The timeline scrolled sideways and the rows down, a step each frame, while frame intervals are recorded.
  const frames = await page.evaluate(async () => {
    const bar = document.querySelector('[data-gantt-scrollbar]');
    const rows = document.querySelector('[data-gantt-rows]');
    const intervals = [];
    let last = performance.now();
    for (let step = 0; step < 240; step += 1) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const now = performance.now();
      intervals.push(now - last);
      last = now;
      bar.scrollLeft = (step * 13) % Math.max(1, bar.scrollWidth - bar.clientWidth);
      rows.scrollTop = (step * 97) % Math.max(1, rows.scrollHeight - rows.clientHeight);
    }
    return intervals.slice(1);
  });

  console.log(`calendar and gantt, ${TASKS} tasks over three months (a tenth multi-day):`);
  console.log(`  month painted after the tab switch: ${figure(month)}`);
  console.log(`  step to the next month repainted: ${figure(steps)}`);
  console.log(`  mode switch (week, month) repainted: ${figure(modes)}`);
  console.log(`  gantt opened to its bars: ${figure(gantt)}`);
  console.log(`  timeline scroll frames: p95 ${percentile(frames, 0.95).toFixed(1)} ms, median ${median(frames).toFixed(1)} ms over ${frames.length} frames`);
} finally {
  await running.stop();
}
process.exit(0);
