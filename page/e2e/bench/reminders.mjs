// How late a reminder reaches the reminder window after its moment, and how long sync_task_reminders
// takes with 10,000 to-dos (state-file write included), on the real executable.
// Usage: node page/e2e/bench/reminders.mjs [occurrences] [sync runs]
import { launchApp, removeProfile, waitFor } from '../harness/app.mjs';

const occurrences = Number(process.argv[2] ?? 5);
const syncRuns = Number(process.argv[3] ?? 5);
const EVENT = 'quorvel:reminder-set-payload';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
// Shaped as the main window sends them: the fields the scheduler reads that are set.
const todo = (id, startAt, remindAt = null) => ({
  id,
  name: `bench ${id}`,
  display_status: 'todo',
  priority: 'medium',
  start_at: startAt,
  due_at: startAt + 3600,
  ...(remindAt === null ? {} : { reminder: { method: 'app', remind_at: remindAt } }),
});
const sync = (page, todos) => page.evaluate((list) => window.__QUORVEL__.invoke('sync_task_reminders', { todos: list }), todos);

const app = await launchApp();
try {
  const main = await app.page('main');
  // The page sends its own list (empty, signed out) once its first screen is up; the bench's lists
  // go after it, or that list would replace them.
  await new Promise((resolve) => setTimeout(resolve, 1500));

  // A first occurrence creates the reminder window; its page then listens for the measured ones.
  const now = () => Math.floor(Date.now() / 1000);
  await sync(main, [todo('warm-up', now() + 1)]);
  const reminderPage = await app.page('task-reminder');
  await reminderPage.evaluate(async (event) => {
    window.__arrivals = [];
    await window.__QUORVEL__.listen(event, ({ payload }) => {
      for (const reminder of payload) window.__arrivals.push({ id: reminder.id, at: Date.now(), triggerAt: reminder.triggerAt });
    });
  }, EVENT);

  const first = now() + 2;
  const measured = Array.from({ length: occurrences }, (_, index) => todo(`late-${index}`, first + 2 * index));
  await sync(main, measured);
  const arrivals = await waitFor(async () => {
    const seen = await reminderPage.evaluate(() => window.__arrivals.filter((arrival) => arrival.id.startsWith('late-')));
    return seen.length >= occurrences ? seen : undefined;
  }, { timeout: 10000 + occurrences * 3000, what: 'every measured occurrence' });
  const lateness = arrivals.map((arrival) => arrival.at - arrival.triggerAt * 1000);

  const many = Array.from({ length: 10000 }, (_, index) => todo(`todo-${index}`, now() + 86400 + index, now() + 86400 + index - 600));
  // Each run changes one record, so the state file is written every time; an unchanged list, as
  // most syncs send, skips the write. Serialising alone and an empty call tell the page's and the
  // bridge's shares.
  const figures = await main.evaluate(async ({ list, runs }) => {
    const timed = async (work) => {
      const started = performance.now();
      await work();
      return performance.now() - started;
    };
    const sync = (todos) => window.__QUORVEL__.invoke('sync_task_reminders', { todos });
    const result = { changed: [], unchanged: [], serialise: [], empty: [] };
    for (let run = 0; run < runs; run += 1) {
      list[0] = { ...list[0], name: `bench changed ${run}` };
      result.changed.push(await timed(() => sync(list)));
      result.unchanged.push(await timed(() => sync(list)));
      result.serialise.push(await timed(async () => JSON.stringify({ todos: list })));
      result.empty.push(await timed(() => sync([])));
    }
    // Leave the list in place for whatever runs next.
    await sync(list);
    return result;
  }, { list: many, runs: syncRuns });
  const syncTimes = figures.changed;

  console.log(`reminder lateness to the reminder window: median ${median(lateness).toFixed(0)} ms, ` +
    `max ${Math.max(...lateness).toFixed(0)} ms over ${lateness.length} occurrences`);
  console.log(`sync_task_reminders with 10,000 to-dos (state file written): median ${median(syncTimes).toFixed(0)} ms ` +
    `over ${syncRuns} runs (min ${Math.min(...syncTimes).toFixed(0)}, max ${Math.max(...syncTimes).toFixed(0)})`);
  const line = (name, values) => console.log(`  ${name}: median ${median(values).toFixed(1)} ms`);
  line('the same 10,000 again, if sent (state unchanged, file not rewritten; the page sends no list equal to the last one taken)', figures.unchanged);
  line('of which serialising the list (as the web channel does it into its message)', figures.serialise);
  line('an empty list (the bridge and an empty state file)', figures.empty);
} finally {
  await app.stop();
  await removeProfile(app.profile);
}
process.exit(0);
