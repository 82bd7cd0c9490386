// The chat workspace in a plain browser against the reference service and its offline
// responder: a task sentence becomes a draft card that "应用" puts on the service, and a hostile
// reply rendered in the chat runs nothing and sends its link to the opener only.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const SCREENSHOT = process.env.QUORVEL_CHAT_SCREENSHOT;
const CARDS_SCREENSHOT = process.env.QUORVEL_CHAT_CARDS_SCREENSHOT;

const MARKDOWN_REPLY = [
  '### 本周安排',
  '已为你整理好 **三张任务卡片**：',
  '',
  '1. 准备季度复盘，拆成三步',
  '2. 整理客户名单，改到周五',
  '3. 预约体检',
  '',
  '> 确认无误后点右侧的「应用」。',
].join('\n');

describe('the chat workspace in the browser', { timeout: 240000 }, () => {
  let running;
  let service;
  let site;
  let browser;

  before(async () => {
    running = await startBrowserSite();
    ({ service, site, browser } = running);
  });

  after(async () => {
    await running?.stop();
  });

  const tokenOf = (page) => page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));

  test('a task sentence gives the draft "提交周报", which "应用" creates on the service', async () => {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html#/`);
    await signInThroughView(page, service, '13912340171');
    assert.ok(await page.$('[data-action="open-task-board"]'), 'the task board stays reachable');

    await page.fill('[data-composer]', '明天下午3点提交周报，提前30分钟提醒我');
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-draft-title="提交周报"]', { timeout: 60000 });
    await waitFor(() => page.evaluate(() => document.querySelector('[data-action="quick-reply"]') !== null), { what: 'the quick replies' });
    assert.equal(await page.inputValue('[data-composer]'), '');
    const userText = await page.textContent('[data-message-role="user"]');
    assert.equal(userText.trim(), '明天下午3点提交周报，提前30分钟提醒我');
    if (SCREENSHOT) await page.screenshot({ path: SCREENSHOT });

    await page.click('[data-action="apply-drafts"]');
    await waitFor(() => page.evaluate(() => document.querySelector('[data-draft-title="提交周报"]') === null), { what: 'the applied card to leave' });
    const token = await tokenOf(page);
    const todos = await service.call('GET', '/todos?scope=all&page=1&page_size=50', { token });
    const created = (todos.items ?? todos).filter((todo) => todo.name === '提交周报');
    assert.equal(created.length, 1);
    assert.ok(created[0].reminder, 'the reminder goes with the task');

    // A second chat tab starts empty; the first one keeps its conversation.
    await page.click('[data-action="new-chat"]');
    await waitFor(async () => (await page.$$('[data-chat-tab]')).length === 2, { what: 'the second tab' });
    assert.equal(await page.$('[data-message-role="user"]'), null);
    await page.click('[data-chat-tab]:first-child');
    await page.waitForSelector('[data-message-role="user"]');

    // Today's tasks open beside the chat.
    await page.click('[data-action="open-today"]');
    await page.waitForSelector('[data-view="today"]');
    await page.close();
  });

  test('an execute request heard twice (event and storage) runs once in the main window', async () => {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html#/`);
    await page.waitForSelector('[data-view="home"], [data-view="login"]');
    if (await page.$('[data-view="login"]')) await signInThroughView(page, service, '13912340173');
    await page.evaluate(() => {
      const request = { id: 'dotodo_task_e2e_1', entry: 'task_card', task: { title: '写周报' } };
      window.dispatchEvent(new CustomEvent('quorvel:dotodo-request', { detail: request }));
      window.dispatchEvent(new StorageEvent('storage', { key: 'quorvel.dotodo.request.v1', newValue: JSON.stringify(request) }));
    });
    await waitFor(
      () => page.evaluate(() => [...document.querySelectorAll('[data-message-role="assistant"]')].at(-1)?.textContent?.includes('重新生成')),
      { what: 'the execution reply' },
    );
    const users = await page.$$eval('[data-message-role="user"]', (items) => items.map((item) => item.textContent.trim()));
    assert.deepEqual(users.filter((text) => text === '帮我做一下这个任务，写周报'), ['帮我做一下这个任务，写周报']);
    await page.close();
  });

  test('a hostile reply sets no global flag and its link goes to the opener, never the window', async () => {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html#/`);
    // The browser profile keeps the first test's session.
    await page.waitForSelector('[data-view="home"], [data-view="login"]');
    if (await page.$('[data-view="login"]')) await signInThroughView(page, service, '13912340172');
    const hostile = [
      '<img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script>',
      '<svg onload="window.__pwned=3"></svg><iframe src="javascript:window.__pwned=4"></iframe>',
      '[外部链接](https://example.com/hostile) [登录](#/login) [脚本](javascript:window.__pwned=5)',
    ].join('\n\n');
    // The reply as the chat saved it: the page restores the state of the signed-in user on load.
    // Written as the reloaded page starts: the running page would save its own messages over it.
    await page.addInitScript((content) => {
      const key = Object.keys(localStorage).find((name) => name.startsWith('quorvel-tandel.workspace.remote-v3.'));
      if (!key || sessionStorage.getItem('e2e.hostile') !== null) return;
      sessionStorage.setItem('e2e.hostile', 'seeded');
      const saved = JSON.parse(localStorage.getItem(key));
      saved.messages = [{ id: 'msg_hostile1', role: 'assistant', content }];
      localStorage.setItem(key, JSON.stringify(saved));
    }, hostile);
    await page.reload();
    await page.waitForSelector('[data-reply] a');
    // Outside the desktop shell the opener is a new browser tab: record it instead.
    await page.evaluate(() => {
      window.__opened = [];
      window.open = (url) => {
        window.__opened.push(String(url));
        return null;
      };
    });
    const before = page.url();
    for (const link of await page.$$('[data-reply] a')) await link.click();
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(page.url(), before);
    assert.deepEqual(await page.evaluate(() => window.__opened), ['https://example.com/hostile']);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.equal(await page.$('[data-reply] img, [data-reply] svg, [data-reply] iframe, [data-reply] script'), null);
    await page.close();
  });

  test('three cards beside a Markdown reply; the trash names the stored task it deletes and asks first', async () => {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html#/`);
    await page.waitForSelector('[data-view="home"], [data-view="login"]');
    if (await page.$('[data-view="login"]')) await signInThroughView(page, service, '13912340174');
    const token = await tokenOf(page);
    const stored = await service.call('POST', '/todos', { body: { name: '整理客户名单' }, token });
    await page.reload();
    // The board loads the stored task and the workspace saves it; drafts are built from it.
    const key = await waitFor(
      () =>
        page.evaluate(() => {
          const name = Object.keys(localStorage).find((item) => item.startsWith('quorvel-tandel.workspace.remote-v3.'));
          const saved = name ? JSON.parse(localStorage.getItem(name)) : null;
          return saved?.tasks?.some((task) => task.title === '整理客户名单') ? name : null;
        }),
      { what: 'the stored task in the saved workspace' },
    );
    // Written as the reloaded page starts: the running page would save its own state over them.
    await page.addInitScript(
      ({ key, reply }) => {
        if (sessionStorage.getItem('e2e.cards') !== null) return;
        sessionStorage.setItem('e2e.cards', 'seeded');
        const saved = JSON.parse(localStorage.getItem(key));
        const task = saved.tasks.find((item) => item.title === '整理客户名单');
        const draft = (fields) => ({ ...task, selected: false, expanded: false, applied: false, originalTask: null, remoteTaskId: null, pendingAction: 'create', ...fields });
        saved.drawerCollapsed = false;
        saved.pendingTasks = [
          draft({
            id: 'pending_review01',
            title: '准备季度复盘',
            selected: true,
            expanded: true,
            priority: 'high',
            subtasks: [
              { id: 'sub_e2e_1', name: '收集销售数据', completed: false },
              { id: 'sub_e2e_2', name: '写复盘总结', completed: false },
              { id: 'sub_e2e_3', name: '约复盘会议', completed: false },
            ],
          }),
          draft({ id: 'pending_change01', title: '整理客户名单（周五前）', pendingAction: 'update', remoteTaskId: task.id, originalTask: { ...task }, selected: true }),
          draft({ id: 'pending_health01', title: '预约体检', priority: 'low', subtasks: [] }),
        ];
        saved.messages = [
          { id: 'msg_question01', role: 'user', content: '帮我安排一下这周：季度复盘、客户名单、体检' },
          { id: 'msg_markdown01', role: 'assistant', content: reply, quickReplies: ['把复盘提前到周三', '体检约在周六上午', '再拆细一点'], streaming: false },
        ];
        localStorage.setItem(key, JSON.stringify(saved));
      },
      { key, reply: MARKDOWN_REPLY },
    );
    await page.reload();
    await page.waitForSelector('[data-draft-title="预约体检"]');
    assert.equal(await page.textContent('[data-reply] h3'), '本周安排');
    assert.equal((await page.$$('[data-action="quick-reply"]')).length, 3);
    await waitFor(() => page.evaluate(() => document.querySelector('.toast') === null), { timeout: 10000, what: 'the toasts to go' });
    if (CARDS_SCREENSHOT) await page.screenshot({ path: CARDS_SCREENSHOT });

    await page.click('[data-action="delete-drafts"]');
    await page.waitForSelector('.confirm-dialog');
    const body = await page.evaluate(() => document.body.innerText);
    assert.ok(body.includes('将移除选中的 2 张任务卡片。'), body);
    assert.ok(body.includes('其中 1 个已入库的任务也会从任务列表中删除，且无法恢复。'));
    // Nothing is deleted before the answer.
    const listed = async () => {
      const todos = await service.call('GET', '/todos?scope=all&page=1&page_size=50', { token });
      return (todos.items ?? todos).map((todo) => todo.id);
    };
    assert.ok((await listed()).includes(stored.id));
    await page.click('.confirm-dialog__confirm');
    await waitFor(() => page.evaluate(() => document.querySelector('[data-draft-title="准备季度复盘"]') === null), { what: 'the deleted cards to leave' });
    assert.ok(!(await listed()).includes(stored.id), 'the stored task behind the change draft is deleted');
    assert.ok(await page.$('[data-draft-title="预约体检"]'), 'the unselected card stays');
    await page.close();
  });

  test('a long restored conversation opens at its newest message, and so does switching back to it', async () => {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html#/`);
    await page.waitForSelector('[data-view="home"], [data-view="login"]');
    if (await page.$('[data-view="login"]')) await signInThroughView(page, service, '13912340175');
    // Written as the reloaded page starts: the running page would save its own messages over them.
    await page.addInitScript(() => {
      const key = Object.keys(localStorage).find((name) => name.startsWith('quorvel-tandel.workspace.remote-v3.'));
      if (!key || sessionStorage.getItem('e2e.long-chat') !== null) return;
      sessionStorage.setItem('e2e.long-chat', 'seeded');
      const saved = JSON.parse(localStorage.getItem(key));
      saved.messages = Array.from({ length: 300 }, (_, index) =>
        index % 2 === 0
          ? { id: `msg_q${String(index).padStart(7, '0')}`, role: 'user', content: `第 ${index / 2} 个问题` }
          : { id: `msg_a${String(index).padStart(7, '0')}`, role: 'assistant', content: `### 回答 ${index}\n\n- 第一点\n- 第二点`, streaming: false },
      );
      localStorage.setItem(key, JSON.stringify(saved));
    });
    await page.reload();
    await page.waitForFunction(() => document.querySelector('[data-chat-messages]')?.dataset.messageCount === '300');
    const newestInView = () =>
      page.evaluate(() => {
        const list = document.querySelector('[data-chat-messages]').getBoundingClientRect();
        const newest = [...document.querySelectorAll('[data-message-role]')].at(-1);
        const box = newest.getBoundingClientRect();
        return newest.textContent.includes('回答 299') && box.bottom <= list.bottom + 1 && box.top >= list.top;
      });
    await waitFor(newestInView, { what: 'the newest message in view after the reload' });

    await page.click('[data-action="new-chat"]');
    await page.waitForFunction(() => Number(document.querySelector('[data-chat-messages]').dataset.messageCount) < 10);
    await page.click('[data-chat-tab]');
    await page.waitForFunction(() => document.querySelector('[data-chat-messages]').dataset.messageCount === '300');
    await waitFor(newestInView, { what: 'the newest message in view after switching back' });
    await page.close();
  });
});
