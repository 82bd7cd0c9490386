// Native reminders on the real executable: a synced to-do pops up the reminder window on time, the
// page gets the batch through the ready handshake, a restart does not repeat it, and an occurrence
// missed while the app was closed is shown right after start-up.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { createProfile, identifier, launchApp, removeProfile, waitFor } from './harness/app.mjs';
import { placedWindowOfSize } from './harness/x11.mjs';

const PAYLOAD_EVENT = 'quorvel:reminder-set-payload';

// The reminder window of the app as the X server sees it: 360 × 520 at scale 1.
const reminderWindow = async (app) => placedWindowOfSize(await app.windows(), app.environment.DISPLAY, 360, 520);

// Collects every batch a page receives, on the page itself.
async function collectBatches(page) {
  await page.evaluate(async (event) => {
    window.__reminderBatches = [];
    await window.__QUORVEL__.listen(event, ({ payload }) => window.__reminderBatches.push(payload));
  }, PAYLOAD_EVENT);
}

const batchesOf = (page) => page.evaluate(() => window.__reminderBatches);

function todo(id, startAt) {
  return { id, name: `提醒 ${id}`, priority: 'high', completed: false, start_at: startAt, reminder: null, subtasks: [] };
}

describe('native reminders', { timeout: 180000 }, () => {
  const profiles = [];
  let app;

  after(async () => {
    await app?.stop();
    for (const profile of profiles) await removeProfile(profile);
  });

  test('a synced to-do pops up at the top right on time, and a restart does not repeat it', async () => {
    app = await launchApp({ env: { TZ: 'UTC' } });
    profiles.push(app.profile);
    const main = await app.page('main');
    await collectBatches(main);
    // The page sends its own list once its first screen is up, within a second even while the
    // window is hidden; that list (empty, signed out) would replace one sent before it.
    await new Promise((resolve) => setTimeout(resolve, 1500));

    const startAt = Math.floor(Date.now() / 1000) + 2;
    await main.evaluate((todos) => window.__QUORVEL__.invoke('sync_task_reminders', { todos }), [todo('e2e-1', startAt)]);
    assert.equal(await reminderWindow(app), undefined, 'nothing shows before the moment');

    const [batch] = await waitFor(async () => {
      const batches = await batchesOf(main);
      return batches.length ? batches : undefined;
    }, { what: 'the batch on the main page' });
    const receivedAt = Date.now();
    assert.ok(receivedAt >= startAt * 1000, 'never before its moment');
    assert.equal(batch.length, 1);
    const moment = new Date(startAt * 1000);
    const dayWord = new Date().getUTCDate() === moment.getUTCDate() ? '今天' : '明天';
    const clock = `${String(moment.getUTCHours()).padStart(2, '0')}:${String(moment.getUTCMinutes()).padStart(2, '0')}`;
    assert.deepEqual(batch[0], {
      id: `e2e-1:start:${startAt}`,
      todoId: 'e2e-1',
      kind: 'start',
      label: '任务开始',
      time: `${dayWord} ${clock}`,
      title: '提醒 e2e-1',
      priority: 'high',
      priorityLabel: '高',
      advice: '任务已经开始，需要我帮你整理执行顺序吗？',
      triggerAt: startAt,
    });

    const shown = await waitFor(async () => {
      const window = await reminderWindow(app);
      return window?.mapState === 'IsViewable' ? window : undefined;
    }, { what: 'the reminder window to show' });
    assert.equal(shown.x, shown.rootWidth - 360 - 14);
    assert.equal(shown.y, 14);
    assert.match(shown.states, /_NET_WM_STATE_SKIP_TASKBAR/);
    assert.match(shown.states, /_NET_WM_STATE_ABOVE/);

    const reminderPage = await app.page('task-reminder');
    assert.equal(await reminderPage.evaluate(() => window.__QUORVEL_REMINDER_WINDOW__), true);
    await collectBatches(reminderPage);
    await reminderPage.evaluate(() => window.__QUORVEL__.invoke('mark_reminder_window_ready', {}));
    await reminderPage.evaluate(() => window.__QUORVEL__.invoke('mark_reminder_window_ready', {}));
    const repeated = await waitFor(async () => {
      const batches = await batchesOf(reminderPage);
      return batches.length === 2 ? batches : undefined;
    }, { what: 'the batch again after the ready handshake' });
    assert.deepEqual(repeated, [batch, batch]);

    await reminderPage.evaluate(() => window.__QUORVEL__.invoke('hide_reminder_window', {}));
    await waitFor(async () => (await reminderWindow(app))?.mapState === 'IsUnMapped', { what: 'the window to hide' });

    const state = JSON.parse(await readFile(path.join(app.profile.data, identifier, 'task-reminder-state.json'), 'utf8'));
    assert.deepEqual(state.triggered_ids, [`e2e-1:start:${startAt}`]);

    // A restart reads the state file: the occurrence stays shown once.
    const profile = app.profile;
    await app.stop();
    app = await launchApp({ profile, env: { TZ: 'UTC' } });
    await app.page('main');
    await new Promise((resolve) => setTimeout(resolve, 2500));
    assert.equal(await reminderWindow(app), undefined, 'no reminder window after the restart');
    const log = await app.logText();
    assert.equal(log.match(/\[task-reminder\] open request/g)?.length, 1, log);
    await app.stop();
    app = undefined;
  });

  test('an occurrence that fell due ten minutes before start-up is shown right after start-up', async () => {
    // An app left running by a failed test before this one would keep the run from ending.
    await app?.stop();
    const profile = await createProfile();
    profiles.push(profile);
    const startAt = Math.floor(Date.now() / 1000) - 600;
    const folder = path.join(profile.data, identifier);
    await mkdir(folder, { recursive: true });
    await writeFile(
      path.join(folder, 'task-reminder-state.json'),
      JSON.stringify({ todos: [todo('missed', startAt)], triggered_ids: [], snoozed_reminders: [], active_reminders: [] }),
    );
    app = await launchApp({ profile });
    await waitFor(async () => (await reminderWindow(app))?.mapState === 'IsViewable', {
      what: 'the reminder window right after start-up',
    });
    const reminderPage = await app.page('task-reminder');
    await collectBatches(reminderPage);
    await reminderPage.evaluate(() => window.__QUORVEL__.invoke('mark_reminder_window_ready', {}));
    const [batch] = await waitFor(async () => {
      const batches = await batchesOf(reminderPage);
      return batches.length ? batches : undefined;
    }, { what: 'the missed occurrence' });
    assert.deepEqual(batch.map((reminder) => reminder.id), [`missed:start:${startAt}`]);
  });
});
