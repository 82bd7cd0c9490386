// Shared set-up for the task board benches: figures from timings, a 1,000-task board seeded in
// groups, timing an in-page action until it has painted, and a signed-in Chromium page with every
// seeded task loaded on the board.
import { waitFor } from '../harness/app.mjs';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
export const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
};
export const figure = (values) => `median ${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}, ${values.length} runs)`;

/** Posts `bodies` as tasks, a few requests at a time so the service stays busy without a thousand queued at once. */
export async function postTasks(service, token, bodies) {
  for (let start = 0; start < bodies.length; start += 20) {
    await Promise.all(bodies.slice(start, start + 20).map((body) => service.call('POST', '/todos', { token, body })));
  }
}

/** `tasks` tasks spread over `groups` groups and thirty days, a fifth of them with three subtasks. */
export async function seedGroupedTasks(service, token, { groups: groupCount, tasks }) {
  const groups = [];
  for (let index = 0; index < groupCount; index += 1) {
    groups.push(await service.call('POST', '/todo-groups', { token, body: { name: `分组 ${index + 1}` } }));
  }
  const now = Math.floor(Date.now() / 1000);
  const bodies = Array.from({ length: tasks }, (_, index) => ({
    name: `任务 ${index + 1}`,
    group_id: groups[index % groupCount].id,
    priority: ['high', 'medium', 'low'][index % 3],
    start_at: now + (index % 30) * 86400 - 5 * 86400,
    due_at: now + (index % 30) * 86400 - 5 * 86400 + 7200,
    subtasks: index % 5 === 0 ? [{ name: '子任务一' }, { name: '子任务二' }, { name: '子任务三' }] : undefined,
  }));
  await postTasks(service, token, bodies);
}

/** Runs `action` in the page and answers the milliseconds until `settled` holds after two frames. */
export const timeToPaint = (page, action, settled) =>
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

/**
 * Signs `phone` in, seeds its tasks with `seed(service, token)`, and opens a new page signed in as
 * that account on the task board with all `tasks` tasks counted. Answers the page.
 */
export async function openSeededBoard(running, { phone, tasks, seed, viewport }) {
  const { service, site, browser } = running;
  const { token, user } = await service.signIn(phone);
  await seed(service, token);

  const page = await browser.context.newPage();
  if (viewport) await page.setViewportSize(viewport);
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
  await waitFor(async () => (await page.textContent('[data-status-card="全部"]')).includes(String(tasks)), { timeout: 60000, what: 'all tasks on the board' });
  return page;
}
