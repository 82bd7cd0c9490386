// The reminder pop-up on the real executable against the reference service: a to-do synced by the
// main window after sign-in pops up on time, "10分钟后提醒" hides the window and leaves a snoozed copy
// in the native state, and a participant change made by another user arrives through the web
// socket as a collaboration card. A screenshot of a full stack goes to the test output folder.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { click, signInThroughView } from './harness/app-input.mjs';
import { identifier, removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

const outputFolder = process.env.QUORVEL_TEST_OUTPUT ?? path.join(tmpdir(), 'quorvel-test-output');

// The reminder window as the X server sees it: the 360 × 520 top-level of the app.
async function reminderWindowState(app) {
  const windows = await app.windows();
  return windows.find((window) => window.width === 360 && window.height === 520)?.mapState;
}

const cards = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-card-id]')].map((card) => ({
      id: card.getAttribute('data-card-id'),
      type: card.getAttribute('data-card-type'),
      label: card.querySelector('.reminder-card__label')?.textContent.trim(),
      title: card.querySelector('.reminder-card__title')?.textContent.trim(),
      advice: card.querySelector('.reminder-card__advice')?.textContent.trim(),
    })),
  );

const nowSeconds = () => Math.floor(Date.now() / 1000);

describe('reminder pop-up', { timeout: 240000 }, () => {
  let service;
  let app;
  let main;
  let owner;
  let collaborator;

  before(async () => {
    service = await startReferenceService();
    collaborator = await service.signIn('13912345602');
    await service.call('PATCH', '/me', { token: collaborator.token, body: { nickname: '小周' } });
    app = await launchAppAgainst(service, { env: { TZ: 'UTC' } });
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  test('a to-do synced after sign-in pops up on time and "10分钟后提醒" snoozes it', async () => {
    await signInThroughView(main, service, '13912345601');
    const token = await main.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));
    owner = { token, user: await service.call('GET', '/me', { token }) };
    const startAt = nowSeconds() + 8;
    const todo = await service.call('POST', '/todos', {
      token,
      body: { name: '提交周报', priority: 'high', start_at: startAt, due_at: startAt + 3600 },
    });
    // Coming back online makes the main window load the board at once and sync the native list.
    await main.evaluate(() => window.dispatchEvent(new Event('online')));
    await waitFor(() => main.evaluate(() => JSON.stringify(localStorage).includes('提交周报')), { what: 'the to-do in the main window' });
    assert.notEqual(await reminderWindowState(app), 'IsViewable', 'nothing pops up before the start');

    await waitFor(async () => (await reminderWindowState(app)) === 'IsViewable', { timeout: 60000, what: 'the reminder window' });
    assert.ok(Date.now() >= startAt * 1000, 'never before its start');
    const popup = await app.page('task-reminder');
    const [card] = await waitFor(async () => {
      const shown = await cards(popup);
      return shown.length ? shown : undefined;
    }, { what: 'the task card' });
    assert.deepEqual(card, {
      id: `task:${todo.id}:start:${startAt}`,
      type: 'task',
      label: '任务开始',
      title: '提交周报',
      advice: '任务已经开始，需要我帮你整理执行顺序吗？',
    });

    await click(popup, '[data-action="snooze-10"]');
    await waitFor(async () => (await reminderWindowState(app)) === 'IsUnMapped', { what: 'the window to hide' });
    const state = JSON.parse(await readFile(path.join(app.profile.data, identifier, 'task-reminder-state.json'), 'utf8'));
    assert.equal(state.snoozed_reminders.length, 1);
    const [snoozed] = state.snoozed_reminders;
    assert.equal(snoozed.todoId, todo.id);
    assert.equal(snoozed.kind, 'start');
    assert.equal(snoozed.time, '10分钟后');
    assert.match(snoozed.id, new RegExp(`^${todo.id}:snooze:\\d+$`));
    assert.ok(snoozed.triggerAt >= startAt + 600);
  });

  test('a participant added by another user arrives through the socket as a collaboration card', async () => {
    const popup = await app.page('task-reminder');
    const later = nowSeconds() + 2 * 86400;
    for (const name of ['季度复盘', '预算评审']) {
      const shared = await service.call('POST', '/todos', {
        token: collaborator.token,
        body: { name, priority: name === '季度复盘' ? 'urgent' : 'low', start_at: later, due_at: later + 3600 },
      });
      await service.call('PUT', `/todos/${shared.id}/participants`, {
        token: collaborator.token,
        body: { participant_user_ids: [owner.user.id] },
      });
    }
    await waitFor(async () => (await reminderWindowState(app)) === 'IsViewable', { what: 'the reminder window' });
    const shown = await waitFor(async () => {
      const list = await cards(popup);
      return list.length === 2 ? list : undefined;
    }, { what: 'two collaboration cards' });
    // Both arrive within one second, and the service orders equal times by id.
    const byTitle = (a, b) => a.title.localeCompare(b.title);
    assert.deepEqual(
      shown.map(({ type, label, title, advice }) => ({ type, label, title, advice })).sort(byTitle),
      [
        { type: 'collaboration', label: '新的协作任务', title: '预算评审', advice: '小周将你加入任务「预算评审」' },
        { type: 'collaboration', label: '新的协作任务', title: '季度复盘', advice: '小周将你加入任务「季度复盘」' },
      ].sort(byTitle),
    );
    // The envelope also loaded the board: the shared to-dos reach the main window's store.
    await waitFor(
      () => main.evaluate(() => JSON.stringify(localStorage).includes('预算评审')),
      { what: 'the shared to-do in the main window' },
    );
  });

  test('a full stack shows three cards and the overflow toggle (screenshot)', async () => {
    const popup = await app.page('task-reminder');
    const moment = nowSeconds();
    const reminder = (id, kind, label, time, title, priority, priorityLabel, advice) => ({
      id: `${id}:${kind}:${moment}`,
      todoId: id,
      kind,
      label,
      time,
      title,
      priority,
      priorityLabel,
      advice,
      triggerAt: moment,
    });
    await main.evaluate(
      (reminders) => window.__QUORVEL__.invoke('open_reminder_window', { reminders }),
      [
        reminder('s1', 'overdue', '任务已逾期', '已逾期 15 分钟', '提交季度财务报表', 'urgent', '高', '任务已经逾期，要我帮你拆解剩余步骤吗？'),
        reminder('s2', 'start', '任务开始', '今天 14:00', '产品需求评审会', 'medium', '中', '任务已经开始，需要我帮你整理执行顺序吗？'),
        reminder('s3', 'due', '即将截止', '今天 18:00', '整理客户反馈', 'low', '低', '距离截止还有一段时间，要我帮你安排一下吗？'),
      ],
    );
    await waitFor(async () => (await cards(popup)).length === 3, { what: 'three cards' });
    const toggle = await popup.evaluate(() => document.querySelector('[data-action="toggle-overflow"]')?.textContent.trim());
    assert.equal(toggle, '还有 2 条任务提醒');
    await mkdir(outputFolder, { recursive: true });
    const screenshot = path.join(outputFolder, 'reminder-popup.png');
    await popup.screenshot({ path: screenshot });
    console.log(`reminder pop-up screenshot: ${screenshot}`);

    await click(popup, '[data-action="toggle-overflow"]');
    await waitFor(async () => (await cards(popup)).length === 5, { what: 'all five cards' });
    const overflow = await popup.evaluate(() => document.querySelector('[data-overflow-reminder]')?.getAttribute('data-card-type'));
    assert.equal(overflow, 'collaboration');
    await new Promise((resolve) => setTimeout(resolve, 800));
    const expanded = path.join(outputFolder, 'reminder-popup-expanded.png');
    await popup.screenshot({ path: expanded });
    console.log(`expanded reminder pop-up screenshot: ${expanded}`);
  });
});
