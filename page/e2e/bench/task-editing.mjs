// Task editing figures in Chromium against the reference service, with 1,000 tasks in 10 groups:
// a click on a kanban card to the task detail editor painted, and a click on a due cell in the
// list to the time editor painted. Prints figures, judges nothing.
// Usage: node page/e2e/bench/task-editing.mjs [runs]
import { startBrowserSite } from '../harness/browser-site.mjs';
import { figure, openSeededBoard, seedGroupedTasks, timeToPaint } from './board-bench-harness.mjs';

const runs = Number(process.argv[2] ?? 5);
const GROUPS = 10;
const TASKS = 1000;

const running = await startBrowserSite();
try {
  const page = await openSeededBoard(running, {
    phone: '13912349902',
    tasks: TASKS,
    seed: (service, token) => seedGroupedTasks(service, token, { groups: GROUPS, tasks: TASKS }),
  });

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
