// Calendar and gantt figures in Chromium against the reference service, with 1,000 tasks over
// three months (a tenth of them multi-day): the month painted after the tab switch, a step and a
// mode switch to repaint, the gantt opened to its bars, and its frames while the timeline scrolls
// sideways and while the rows scroll down. Prints figures, judges nothing.
//
// Scroll frames are given two ways. The interval between animation frames is what the eye sees,
// but headless Chromium without a GPU never draws faster than its 16.7 ms clock and rasters on the
// same two shared cores, so it is bounded from below and noisy. The page's own work per frame is
// read from a Chromium trace: the time the renderer's main thread spends in tasks from one
// BeginMainFrame to the next (scroll events, the view's updates, style, layout, paint and commit).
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

/**
 * Scrolls the gantt by `left` and `top` px a frame (the timeline through its own scroll bar, the
 * rows through theirs) for 240 frames while Chromium traces. Answers the intervals between
 * animation frames and the renderer main thread's busy time per frame, both in ms.
 */
async function scrollFrames(page, { left, top }) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: 'toplevel,cc', transferMode: 'ReportEvents' });
  const intervals = await page.evaluate(
    async ([stepLeft, stepTop]) => {
      const bar = document.querySelector('[data-gantt-scrollbar]');
      const rows = document.querySelector('[data-gantt-rows]');
      const room = (element, size, client) => Math.max(1, element[size] - element[client]);
      const wideRoom = room(bar, 'scrollWidth', 'clientWidth');
      const tallRoom = room(rows, 'scrollHeight', 'clientHeight');
      const found = [];
      let last = performance.now();
      for (let step = 0; step < 240; step += 1) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const now = performance.now();
        found.push(now - last);
        last = now;
        if (stepLeft) bar.scrollLeft = (step * stepLeft) % wideRoom;
        if (stepTop) rows.scrollTop = (step * stepTop) % tallRoom;
      }
      return found.slice(1);
    },
    [left, top],
  );
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  return { intervals, work: mainThreadWorkPerFrame(events) };
}

/** The renderer main thread's task time between consecutive BeginMainFrames, from trace events. */
function mainThreadWorkPerFrame(events) {
  const frameStarts = events.filter((event) => event.ph === 'X' && event.name === 'ProxyMain::BeginMainFrame');
  const counts = new Map();
  for (const event of frameStarts) counts.set(`${event.pid}:${event.tid}`, (counts.get(`${event.pid}:${event.tid}`) ?? 0) + 1);
  const main = [...counts].sort((a, b) => b[1] - a[1])[0]?.[0];
  const onMain = (event) => `${event.pid}:${event.tid}` === main;
  const starts = frameStarts.filter(onMain).map((event) => event.ts).sort((a, b) => a - b);
  const work = new Array(starts.length).fill(0);
  for (const task of events) {
    if (task.ph !== 'X' || task.name !== 'ThreadControllerImpl::RunTask' || !onMain(task)) continue;
    // A task belongs to the last frame begun before it ended (the frame's own task included).
    const end = task.ts + task.dur;
    let low = 0;
    let high = starts.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (starts[middle] <= end) low = middle + 1;
      else high = middle;
    }
    if (low > 0) work[low - 1] += task.dur / 1000;
  }
  // The first and last frames are cut by the trace's edges.
  return work.slice(1, -1);
}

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

  const sideways = await scrollFrames(page, { left: 13, top: 0 });
  const down = await scrollFrames(page, { left: 0, top: 97 });

  console.log(`calendar and gantt, ${TASKS} tasks over three months (a tenth multi-day):`);
  console.log(`  month painted after the tab switch: ${figure(month)}`);
  console.log(`  step to the next month repainted: ${figure(steps)}`);
  console.log(`  mode switch (week, month) repainted: ${figure(modes)}`);
  console.log(`  gantt opened to its bars: ${figure(gantt)}`);
  const frameFigure = ({ intervals, work }) =>
    `main-thread work per frame p95 ${percentile(work, 0.95).toFixed(1)} ms (median ${median(work).toFixed(1)}); ` +
    `frame interval p95 ${percentile(intervals, 0.95).toFixed(1)} ms (median ${median(intervals).toFixed(1)}) over ${intervals.length} frames`;
  console.log(`  timeline scrolled sideways 13 px a frame: ${frameFigure(sideways)}`);
  console.log(`  rows scrolled down 97 px a frame: ${frameFigure(down)}`);
} finally {
  await running.stop();
}
process.exit(0);
