// Task editing in a plain browser against the reference service, used as a new user would: a
// task made from a group's "新建任务" in the detail editor, repeating on the last Friday of each
// month five times with two subtasks; a one-off task's due time changed in the list, blocked and
// unblocked from its status badge, then deleted from its context menu.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const SCREENSHOTS = process.env.QUORVEL_EDITING_SCREENSHOTS;

describe('task editing in the browser', { timeout: 240000 }, () => {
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

  const taskIds = (page) => page.$$eval('[data-board-task-id]', (rows) => rows.map((row) => row.getAttribute('data-board-task-id')));
  const groupNames = (page) => page.$$eval('[data-board-group]', (groups) => groups.map((group) => group.getAttribute('data-board-group')));
  const tokenOf = (page) => page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));
  const toast = (page, text) => page.waitForSelector(`.toast:has-text("${text}")`);
  const snap = async (page, name) => {
    if (!SCREENSHOTS) return;
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${SCREENSHOTS}/${name}.png` });
  };

  async function openBoard(page) {
    await page.click('[data-action="open-task-board"]');
    await page.waitForSelector('[data-view="task-board"]');
  }

  async function createGroup(page, name) {
    const before = await groupNames(page);
    await page.click('[data-action="toolbar-create-group"]');
    const made = await waitFor(async () => (await groupNames(page)).find((group) => !before.includes(group)), { what: 'the new group' });
    await page.dblclick(`[data-board-group="${made}"] .list-group__name`);
    await page.fill(`[data-board-group="${made}"] .group-rename-box`, name);
    await page.keyboard.press('Enter');
    await page.waitForSelector(`[data-board-group="${name}"]`);
  }

  /** A fresh start: the pages share one browser profile, so the last test's session is cleared. */
  async function start(page) {
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(`${site.origin}/index.html#/`);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
  }

  test('a task repeating on the last Friday of each month, five times, with two subtasks', async () => {
    const page = await browser.context.newPage();
    await start(page);
    await signInThroughView(page, service, '13912340171');
    await openBoard(page);
    await createGroup(page, '工作');

    await page.click('[data-board-group="工作"] [aria-label="在工作中新建任务"]');
    const detail = '[data-editor="detail"]';
    await page.waitForSelector(detail);
    assert.equal(await page.getAttribute(detail, 'aria-label'), '新建任务');
    // The title starts selected: typing replaces it.
    await waitFor(() => page.evaluate(() => document.activeElement?.getAttribute('data-field') === 'title'), { what: 'the title to be focused' });
    await page.keyboard.type('月度复盘');

    await page.click(`${detail} [data-field="repeat"]`);
    await page.click('.repeat-picker [data-repeat="monthly"]');
    const dialog = '[role="dialog"][aria-label="设置每月循环"]';
    await page.waitForSelector(dialog);
    await page.click(`${dialog} [role="tab"]:has-text("按星期")`);
    await page.selectOption(`${dialog} select[aria-label="第几个"]`, 'last');
    await page.selectOption(`${dialog} select[aria-label="星期"]`, '5');
    await page.check(`${dialog} input[type="radio"][value="count"]`);
    await page.fill(`${dialog} input[aria-label="次数"]`, '5');
    await page.keyboard.press('Tab');
    await snap(page, 'custom-repeat-monthly');
    await page.click(`${dialog} [data-action="save-rule"]`);
    await toast(page, '每月规则已保存');
    assert.equal(await page.textContent(`${detail} [data-field="repeat"]`).then((text) => text.trim()), '每 1 月，最后1个周五，重复 5 次');

    for (const name of ['整理数据', '写总结']) {
      await page.click(`${detail} [data-action="add-subtask"]`);
      await page.fill(`${detail} .detail__subtask:last-child input[type="text"]`, name);
    }
    await snap(page, 'task-detail-editor');
    await page.click(`${detail} [data-action="save-detail"]`);
    await toast(page, '已保存新建任务');
    await page.waitForSelector(detail, { state: 'detached' });

    const token = await tokenOf(page);
    let made;
    await waitFor(
      async () => {
        const todos = (await service.call('GET', '/todos?scope=all&sort=manual&page=1&page_size=100', { token })).items;
        made = todos.find((todo) => todo.name === '月度复盘' && !todo.is_repeat_occurrence);
        return made !== undefined;
      },
      { what: 'the service to hold the task' },
    );
    const full = await service.call('GET', `/todos/${made.id}`, { token });
    assert.equal(full.repeat_rule.repeat_type, 'custom');
    assert.deepEqual(
      [full.repeat_rule.repeat_rule.month_mode, full.repeat_rule.repeat_rule.month_ordinal, full.repeat_rule.repeat_rule.month_weekday, full.repeat_rule.repeat_rule.ends.type, full.repeat_rule.repeat_rule.ends.count],
      ['weekday', 'last', 5, 'count', 5],
    );
    assert.deepEqual(full.subtasks.map((subtask) => subtask.name), ['整理数据', '写总结']);
    await page.close();
  });

  test('a one-off task: due time changed in the list, blocked and unblocked, deleted from its menu', async () => {
    const page = await browser.context.newPage();
    await start(page);
    await signInThroughView(page, service, '13912340172');
    const token = await tokenOf(page);
    const now = Math.floor(Date.now() / 1000);
    const task = await service.call('POST', '/todos', { token, body: { name: '交房租', start_at: now + 86400, due_at: now + 90000 } });
    await openBoard(page);
    const row = `[data-board-task-id="${task.id}"]`;
    await page.waitForSelector(row);

    // The due: the 28th of next month at 20:30.
    await page.click(`${row} [data-field="due"] button`);
    const editor = '[data-editor-type="time"]';
    await page.waitForSelector(editor);
    await page.click(`${editor} [aria-label="下个月"]`);
    const target = await page.evaluate(() => {
      const day = new Date();
      day.setDate(1);
      day.setMonth(day.getMonth() + 1);
      day.setDate(28);
      return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-28`;
    });
    await page.click(`${editor} [data-date="${target}"]`);
    await page.selectOption(`${editor} select[aria-label="时"]`, '20');
    await page.selectOption(`${editor} select[aria-label="分"]`, '30');
    await snap(page, 'inline-time-editor');
    await page.click(`${editor} [data-action="apply-time"]`);
    await toast(page, '时间已更新');
    const [year, month] = target.split('-').map(Number);
    const expectedDue = await page.evaluate(([y, m]) => new Date(y, m - 1, 28, 20, 30).getTime() / 1000, [year, month]);
    await waitFor(async () => (await service.call('GET', `/todos/${task.id}`, { token })).due_at === expectedDue, { what: 'the service to hold the new due' });

    await page.click(`${row} [data-field="status"] button`);
    await toast(page, '已标记为阻塞中');
    await waitFor(async () => (await service.call('GET', `/todos/${task.id}`, { token })).manual_status === 'blocked', { what: 'the block' });
    await page.click(`${row} [data-field="status"] button`);
    await toast(page, '已按时间恢复为待开始');
    await waitFor(async () => (await service.call('GET', `/todos/${task.id}`, { token })).manual_status !== 'blocked', { what: 'the unblock' });

    await page.click(`${row} .list-row__title`, { button: 'right' });
    const menu = '[role="menu"][aria-label="任务操作"]';
    await page.waitForSelector(menu);
    await page.click(`${menu} [data-action="delete"]`);
    await toast(page, '再次点击确认删除任务');
    assert.equal((await page.textContent(`${menu} [data-action="delete"]`)).trim(), '确认删除');
    await page.click(`${menu} [data-action="delete"]`);
    await toast(page, '已删除任务');
    await waitFor(async () => !(await taskIds(page)).includes(task.id), { what: 'the row to go' });
    await waitFor(
      async () => !(await service.call('GET', '/todos?scope=all&sort=manual&page=1&page_size=100', { token })).items.some((todo) => todo.id === task.id),
      { what: 'the service to delete it' },
    );
    await page.close();
  });
});
