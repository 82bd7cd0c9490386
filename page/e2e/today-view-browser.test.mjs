// The today view on the main window's page "/today-memo" in a browser, against the reference
// service: the day's tasks load and one is completed; memos are created, renamed, filtered and
// deleted, and the service holds the result.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const DAY = 86400;
/** 00:00 of today in UTC+8, in seconds. */
const todayStart = () => Math.floor((Date.now() / 1000 + 8 * 3600) / DAY) * DAY - 8 * 3600;

describe('the today view in a browser', { timeout: 240000 }, () => {
  let site;
  let page;
  let token;
  let task;

  before(async () => {
    site = await startBrowserSite();
    const session = await site.service.signIn('13900002222');
    token = session.token;
    const start = todayStart() + 10 * 3600;
    task = await site.service.call('POST', '/todos', { token, body: { name: '写周报', start_at: start, due_at: start + 3600 } });
    await site.service.call('POST', '/memos', { token, body: { title: '企微群消息', content: '周五前交材料', source: '企业微信', source_key: 'wecom' } });
    page = await site.browser.context.newPage();
    await page.setViewportSize({ width: 380, height: 600 });
    await page.goto(`${site.site.origin}/`);
    // The router follows the address only once its first navigation (to the sign-in view) is done.
    await page.locator('[data-view="login"]').waitFor({ timeout: 20000 });
    await page.evaluate((session) => {
      localStorage.setItem('quorvel-tandel.auth.token', session.token);
      localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token: session.token, user: session.user, requiresPhoneBinding: false }));
    }, session);
    await page.goto(`${site.site.origin}/#/today-memo`);
  });

  after(async () => {
    await site?.stop();
  });

  const memoTitles = () => page.$$eval('[data-memo-id] .title', (nodes) => nodes.map((node) => node.textContent.trim()));
  const serviceMemos = async () => (await site.service.call('GET', '/memos?page=1&page_size=100', { token })).items;

  test('the day loads from the service and a task is completed', async () => {
    const card = page.locator(`[data-task-key="${task.id}"]`);
    await card.waitFor({ timeout: 20000 });
    assert.equal(await page.locator('[data-figure="total"]').textContent(), '1');
    await card.getByRole('button', { name: '切换完成状态' }).click();
    await waitFor(async () => (await card.locator('.status-pill').textContent()) === '已完成', { what: 'the completed pill' });
    const fresh = await waitFor(async () => {
      const record = await site.service.call('GET', `/todos/${task.id}`, { token });
      return record.completed ? record : undefined;
    }, { what: 'the completion on the service' });
    assert.equal(fresh.completed, true);
    assert.equal(await page.locator('[data-figure="done"]').textContent(), '1');
    assert.equal(await page.locator('[data-next-headline]').textContent(), '今天的任务都处理完了。');
  });

  test('memos are created, renamed, filtered and deleted', async () => {
    await page.getByRole('button', { name: '切换至备忘录' }).click();
    await waitFor(async () => (await memoTitles()).includes('企微群消息'), { what: 'the memo from the service' });

    await page.getByRole('button', { name: '创建备忘' }).click();
    const editor = page.getByRole('textbox', { name: '修改备忘录标题' });
    await editor.waitFor();
    await editor.fill('采购清单');
    await editor.press('Enter');
    await waitFor(async () => (await serviceMemos()).some((memo) => memo.title === '采购清单'), { what: 'the renamed memo on the service' });
    assert.deepEqual(await memoTitles(), ['采购清单', '企微群消息']);

    await page.locator('[data-menu="source"]').click();
    await page.getByRole('button', { name: '企业微信' }).click();
    await waitFor(async () => (await memoTitles()).join() === '企微群消息', { what: 'the wecom filter' });
    await page.locator('[data-menu="source"]').click();
    await page.getByRole('button', { name: '微信', exact: true }).click();
    await page.locator('[data-memo-empty]').waitFor();
    assert.match(await page.locator('[data-memo-empty]').textContent(), /未找到相关备忘录/);
    await page.locator('[data-menu="source"]').click();
    await page.getByRole('button', { name: '全部来源' }).click();
    await waitFor(async () => (await memoTitles()).length === 2, { what: 'both memos again' });

    await page.getByRole('searchbox', { name: '搜索备忘录' }).fill('采购');
    await waitFor(async () => (await memoTitles()).join() === '采购清单', { what: 'the search result' });
    await page.getByRole('searchbox', { name: '搜索备忘录' }).fill('');
    await waitFor(async () => (await memoTitles()).length === 2, { what: 'the whole list' });

    await page.locator('[data-memo-id]').filter({ hasText: '采购清单' }).getByRole('button', { name: '选择备忘录' }).click();
    assert.match(await page.locator('.selection').textContent(), /已选择 1 项/);
    await page.getByRole('button', { name: '删除已选备忘录' }).click();
    await waitFor(async () => (await memoTitles()).join() === '企微群消息', { what: 'the list without the deleted memo' });
    await waitFor(async () => (await serviceMemos()).map((memo) => memo.title).join() === '企微群消息', { what: 'the deletion on the service' });
    const cached = await page.evaluate(() => {
      const key = Object.keys(localStorage).find((name) => name.startsWith('quorvel.memos.cache.v2.'));
      return JSON.parse(localStorage.getItem(key)).map((memo) => memo.title);
    });
    assert.deepEqual(cached, ['企微群消息']);
  });
});
