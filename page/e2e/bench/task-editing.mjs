// Task editing figures in Chromium against the reference service, with 1,000 tasks in 10 groups:
// a click on a kanban card to the task detail editor painted, and a click on a due cell in the
// list to the time editor painted. Prints figures, judges nothing.
// Usage: node page/e2e/bench/task-editing.mjs [runs]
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
  const { token, user } = await service.signIn('13912349902');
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
  await page.click('[data-action="open-task-board"]');
  await waitFor(async () => (await page.textContent('[data-status-card="全部"]')).includes(String(TASKS)), { timeout: 60000, what: 'all tasks on the board' });

  // The time editor from the first row's due cell.
  const timeEditor = [];
  for (let run = 0; run < runs; run += 1) {
    timeEditor.push(
      await timeToPaint(
        page,
        'document.querySelector(\'[data-board-task-id] [data-field="due"] button\').click()',
        "document.querySelector('[data-editor-type=\"time\"] [data-date]') !== null",
      ),
    );
    await page.mouse.click(600, 790);
    await page.waitForSelector('[data-editor-type="time"]', { state: 'detached' });
  }

  // The detail editor from a kanban card; the first opening also loads the editor's code.
  await page.click('[data-tab="board"]');
  await page.waitForSelector('.kanban-card');
  const detail = [];
  for (let run = 0; run <= runs; run += 1) {
    const took = await timeToPaint(
      page,
      "document.querySelector('.kanban-card .kanban-card__times').click()",
      "document.querySelector('[data-editor=\"detail\"] [data-field=\"title\"]') !== null",
    );
    if (run > 0) detail.push(took);
    else console.log(`  (first detail editor, loading its code: ${took.toFixed(0)} ms)`);
    await page.click('[data-editor="detail"] .detail__close');
    await page.waitForSelector('[data-editor="detail"]', { state: 'detached' });
  }

  console.log(`task editing, ${TASKS} tasks in ${GROUPS} groups:`);
  console.log(`  kanban card click to detail editor painted: ${figure(detail)}`);
  console.log(`  due cell click to time editor painted: ${figure(timeEditor)}`);
} finally {
  await running.stop();
}
process.exit(0);
