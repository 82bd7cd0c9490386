// The chat workspace on the real executable against the reference service and its offline
// responder: a reminder's "帮我执行" starts the execution chain in the main window, and memos
// chosen in the today window become one draft card each in the main window.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { click, invoke, signInThroughView } from './harness/app-input.mjs';
import { removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

const nowSeconds = () => Math.floor(Date.now() / 1000);

// The reminder window as the X server sees it: the 360 × 520 top-level of the app.
async function reminderWindowShown(app) {
  const windows = await app.windows();
  return windows.find((window) => window.width === 360 && window.height === 520)?.mapState === 'IsViewable';
}

/** The chat's messages in the main window: role and text. */
const chatMessages = (main) =>
  main.evaluate(() =>
    [...document.querySelectorAll('[data-message-role]')].map((item) => ({
      role: item.getAttribute('data-message-role'),
      text: item.querySelector('.chat-message__bubble')?.textContent.trim() ?? '',
      finished: item.querySelector('[data-action="copy-reply"]') !== null,
    })),
  );

describe('the chat workspace inside the app', { timeout: 300000 }, () => {
  const phone = '13912340210';
  let service;
  let token;
  let app;
  let main;
  let task;
  const memos = [];

  before(async () => {
    service = await startReferenceService();
    ({ token } = await service.signIn(phone));
    const startAt = nowSeconds() + 25;
    task = await service.call('POST', '/todos', { token, body: { name: '提交周报', priority: 'high', start_at: startAt, due_at: startAt + 3600 } });
    for (const memo of [
      { title: '整理客户名单', content: '把上季度的客户按地区分好' },
      { title: '预约体检', content: '' },
    ]) {
      memos.push(await service.call('POST', '/memos', { token, body: { ...memo, source: 'manual', source_key: 'manual' } }));
    }
    service.endCodeCooldown(phone);
    app = await launchAppAgainst(service, { env: { TZ: 'UTC' } });
    main = await app.page('main');
    await signInThroughView(main, service, phone);
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  test('a reminder\'s "帮我执行" starts the execution chain in the main window', async () => {
    // Coming back online makes the main window load the board at once and sync the native list.
    await main.evaluate(() => window.dispatchEvent(new Event('online')));
    await waitFor(() => reminderWindowShown(app), { timeout: 90000, what: 'the reminder window' });
    const popup = await app.page('task-reminder');
    await waitFor(() => popup.evaluate((id) => document.querySelector(`[data-card-id^="task:${id}:"] [data-action="hand-over"]`) !== null, task.id), {
      what: 'the reminder card',
    });
    await click(popup, `[data-card-id^="task:${task.id}:"] [data-action="hand-over"]`);

    const asked = '帮我做一下这个任务，提交周报';
    const messages = await waitFor(
      async () => {
        const list = await chatMessages(main);
        const index = list.findIndex((message) => message.role === 'user' && message.text === asked);
        const reply = index >= 0 ? list[index + 1] : undefined;
        return reply?.role === 'assistant' && reply.finished ? list : undefined;
      },
      { timeout: 90000, what: 'the execution reply in the main window' },
    );
    assert.equal(messages.filter((message) => message.text === asked).length, 1, 'the request runs once');
    const reply = messages[messages.findIndex((message) => message.text === asked) + 1];
    assert.ok(reply.text.length > 0 && !reply.text.startsWith('AI 执行链路暂不可用'), reply.text);
  });

  test('memos chosen in the today window become one draft card each in the main window', async () => {
    await invoke(main, 'open_today_window', { view: 'today', edge: 'right' });
    const today = await app.page('today-floating');
    await waitFor(() => today.evaluate(() => document.querySelector('button.switch') !== null), { what: 'the today window' });
    await click(today, 'button.switch');
    for (const memo of memos) {
      await waitFor(() => today.evaluate((id) => document.querySelector(`[data-memo-id="${id}"] .select`) !== null, memo.id), { what: `the memo ${memo.title}` });
      await click(today, `[data-memo-id="${memo.id}"] .select`);
    }
    await waitFor(
      () => today.evaluate(() => [...document.querySelectorAll('.footer button')].some((button) => button.textContent.includes('创建为任务') && !button.disabled)),
      { what: '创建为任务 enabled' },
    );
    await today.evaluate(() => [...document.querySelectorAll('.footer button')].find((button) => button.textContent.includes('创建为任务')).click());

    const titles = await waitFor(
      async () => {
        const shown = await main.evaluate(() => [...document.querySelectorAll('[data-draft-title]')].map((card) => card.getAttribute('data-draft-title')));
        return memos.every((memo) => shown.includes(memo.title)) ? shown : undefined;
      },
      { timeout: 90000, what: 'a draft card for each memo in the main window' },
    );
    for (const memo of memos) assert.equal(titles.filter((title) => title === memo.title).length, 1, memo.title);
    const tabs = await main.evaluate(() => [...document.querySelectorAll('[data-chat-tab]')].map((tab) => tab.textContent.trim()));
    // The request ran in a tab of its own, which its question names once it is asked.
    assert.equal(tabs.length, 2, String(tabs));
    assert.match(tabs[1], /^我有2条备忘录/);
  });
});
