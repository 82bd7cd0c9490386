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
const todo = (id, startAt) => ({ id, name: `bench ${id}`, completed: false, start_at: startAt, subtasks: [] });
const sync = (page, todos) => page.evaluate((list) => window.__QUORVEL__.invoke('sync_task_reminders', { todos: list }), todos);

const app = await launchApp();
try {
  const main = await app.page('main');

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

  const many = Array.from({ length: 10000 }, (_, index) => todo(`todo-${index}`, now() + 86400 + index));
  const syncTimes = [];
  for (let runIndex = 0; runIndex < syncRuns; runIndex += 1) {
    syncTimes.push(await main.evaluate(async (list) => {
      const started = performance.now();
      await window.__QUORVEL__.invoke('sync_task_reminders', { todos: list });
      return performance.now() - started;
    }, many));
  }

  console.log(`reminder lateness to the reminder window: median ${median(lateness).toFixed(0)} ms, ` +
    `max ${Math.max(...lateness).toFixed(0)} ms over ${lateness.length} occurrences`);
  console.log(`sync_task_reminders with 10,000 to-dos (state file written): median ${median(syncTimes).toFixed(0)} ms ` +
    `over ${syncRuns} runs (min ${Math.min(...syncTimes).toFixed(0)}, max ${Math.max(...syncTimes).toFixed(0)})`);
} finally {
  await app.stop();
  await removeProfile(app.profile);
}
process.exit(0);
