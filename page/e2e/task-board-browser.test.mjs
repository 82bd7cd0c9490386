// The task board in a plain browser against the reference service, used as a new user would:
// groups and tasks made on the board, a task dragged into another group, a filter and fields
// saved as preferences and found again after a reload.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const SCREENSHOTS = process.env.QUORVEL_BOARD_SCREENSHOTS;

describe('the task board in the browser', { timeout: 240000 }, () => {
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

  async function openBoard(page) {
    await page.click('[data-action="open-task-board"]');
    await page.waitForSelector('[data-view="task-board"]');
  }

  /** Makes a group from the toolbar and renames it by double-clicking its name. */
  async function createGroup(page, name) {
    const before = await groupNames(page);
    await page.click('[data-action="toolbar-create-group"]');
    const made = await waitFor(async () => (await groupNames(page)).find((group) => !before.includes(group)), { what: 'the new group' });
    await page.dblclick(`[data-board-group="${made}"] .list-group__name`);
    await page.fill(`[data-board-group="${made}"] .group-rename-box`, name);
    await page.keyboard.press('Enter');
    await page.waitForSelector(`[data-board-group="${name}"]`);
  }

  /** Makes a task with the group's "新建任务" button, naming it in the task detail editor that opens. */
  async function createTask(page, group, title) {
    const before = await taskIds(page);
    await page.click(`[data-board-group="${group}"] [aria-label="在${group}中新建任务"]`);
    const detail = '[data-editor="detail"]';
    await page.waitForSelector(detail);
    await page.fill(`${detail} [data-field="title"]`, title);
    await page.click(`${detail} [data-action="save-detail"]`);
    await page.waitForSelector(detail, { state: 'detached' });
    const id = await waitFor(async () => (await taskIds(page)).find((task) => !before.includes(task)), { what: `the task ${title}` });
    await waitFor(async () => (await page.textContent(`[data-board-task-id="${id}"] .list-row__title`)) === title, { what: 'the title' });
    return id;
  }

  /** A real mouse drag from a task's handle to the upper half of another task. */
  async function dragAbove(page, taskId, targetId) {
    const handle = await page.locator(`[data-board-task-id="${taskId}"] .drag-handle`).boundingBox();
    const target = await page.locator(`[data-board-task-id="${targetId}"]`).boundingBox();
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    const goal = { x: target.x + 200, y: target.y + target.height * 0.25 };
    await page.mouse.move(goal.x, goal.y, { steps: 12 });
    await page.mouse.up();
  }

  test('groups and tasks made on the board, a drag into another group, and saved preferences', async () => {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html#/`);
    await signInThroughView(page, service, '13912340161');
    await openBoard(page);
    assert.equal(await page.getAttribute('[data-view="task-board"]', 'aria-label'), 'Quorvel 任务看板列表视图');

    await createGroup(page, '工作');
    await createGroup(page, '生活');
    const report = await createTask(page, '工作', '写周报');
    const call = await createTask(page, '生活', '给妈妈打电话');
    const shop = await createTask(page, '生活', '买菜');
    const token = await tokenOf(page);

    // One task due in three days, made elsewhere: the filter below leaves it out. Opening the board
    // again loads it, and every task in the service's order.
    const later = await service.call('POST', '/todos', {
      token,
      body: { name: '体检', start_at: Math.floor(Date.now() / 1000) + 3 * 86400, due_at: Math.floor(Date.now() / 1000) + 3 * 86400 + 3600 },
    });
    await page.click('[data-action="board-back"]');
    await openBoard(page);
    await page.waitForSelector(`[data-board-task-id="${later.id}"]`);

    const rowsOf = (group) =>
      page.$$eval(`[data-board-group="${group}"] [data-board-task-id]`, (rows) => rows.map((row) => row.getAttribute('data-board-task-id')));
    const [first, second] = await rowsOf('生活');
    assert.deepEqual([first, second].sort(), [call, shop].sort());
    await dragAbove(page, report, second);
    await waitFor(async () => JSON.stringify(await rowsOf('生活')) === JSON.stringify([first, report, second]), { what: 'the board to show the move' });

    const groups = (await service.call('GET', '/todo-groups?page=1&page_size=200', { token })).items;
    const life = groups.find((group) => group.name === '生活');
    let inLife = [];
    const titles = { [report]: '写周报', [call]: '给妈妈打电话', [shop]: '买菜' };
    await waitFor(
      async () => {
        const todos = (await service.call('GET', '/todos?scope=all&sort=manual&page=1&page_size=100', { token })).items;
        inLife = todos.filter((todo) => todo.group_id === life.id).map((todo) => todo.id);
        return JSON.stringify(inLife) === JSON.stringify([first, report, second]);
      },
      { what: 'the service to hold the task in 生活 where the board shows it' },
    ).catch((error) => {
      throw new Error(`${error.message}; the service holds ${inLife.map((id) => titles[id] ?? id).join(', ')}`);
    });

    // The filter "截止时间 等于 今天" leaves the later task out.
    await page.click('[data-popover-trigger="filter"]');
    await page.click('[data-filter-field="due"]');
    await page.click('[data-filter-operator="equals"]');
    await page.click('[data-filter-values="start"] [data-filter-value="today"]');
    await page.click('[data-action="filter-apply"]');
    await waitFor(async () => !(await taskIds(page)).includes(later.id), { what: 'the filter to hide the later task' });

    // Fields: "备注" on, "优先级" off.
    await page.click('[data-popover-trigger="fields"]');
    await page.click('[data-field-option="notes"] input');
    await page.click('[data-field-option="priority"] input');
    await page.mouse.click(600, 780);
    if (SCREENSHOTS) {
      // Adding a subtask expands the task.
      await page.click(`[data-board-task-id="${call}"] .field-value--add`);
      await page.waitForSelector(`[data-board-task-id="${call}"] .expander--open`);
      await page.click('[data-popover-trigger="filter"]');
      await page.waitForTimeout(400);
      await page.screenshot({ path: `${SCREENSHOTS}/board-list.png` });
      await page.mouse.click(600, 780);
    }
    await page.click('[data-action="save-preferences"]');
    await page.waitForSelector('.toast:has-text("偏好已保存")');

    const saved = await service.call('GET', '/me/task-board-settings', { token });
    assert.equal(saved.view, 'list');
    assert.deepEqual(saved.filters.view_preferences.list.filter, { field: 'due', operator: 'equals', value: 'today', value_end: 'tomorrow' });
    assert.ok(saved.visible_fields.includes('notes') && !saved.visible_fields.includes('priority'));

    // A fresh start on another machine: only the session, no local board records.
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith('quorvel:task-board')) localStorage.removeItem(key);
    });
    await page.reload();
    await page.waitForSelector('[data-view="home"]');
    await openBoard(page);
    await waitFor(async () => (await page.getAttribute('[data-popover-trigger="filter"]', 'class')).includes('toolbar-button--active'), {
      what: 'the saved filter to come back',
    });
    await waitFor(async () => (await taskIds(page)).length === 3, { what: 'the filtered rows' });
    const headers = await page.$$eval('.list-header__cell > span:first-child', (cells) => cells.map((cell) => cell.textContent));
    assert.ok(headers.includes('备注') && !headers.includes('优先级'), `the saved fields come back: ${headers}`);
    assert.equal(await page.getAttribute('[data-view="task-board"]', 'data-board-view'), 'list');

    if (SCREENSHOTS) {
      await page.click('[data-tab="board"]');
      await page.waitForSelector('.kanban-view');
      await page.waitForTimeout(500);
      await page.screenshot({ path: `${SCREENSHOTS}/board-kanban.png` });
    }
    await page.close();
  });
});
