// The Chinese calendar in a plain browser against the reference service, as a new user meets it:
// the board's month view of October 2026 marks the National Day break with "国庆节" and "休" and
// the make-up Saturday with "班", and a "工作日" task made in the detail editor follows the
// official schedule: no occurrence on 2026-10-01, one on the make-up Saturday 2026-10-10.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const SCREENSHOTS = process.env.QUORVEL_CALENDAR_SCREENSHOTS;

// 00:00 of a day in UTC+8, where the service's demo users live, in seconds.
const shanghaiDay = (date) => Date.parse(`${date}T00:00:00+08:00`) / 1000;

describe('the Chinese calendar in the browser', { timeout: 240000 }, () => {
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

  test('October 2026 in the month view, and a 工作日 task made in the editor', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(`${site.origin}/index.html#/`);
    await signInThroughView(page, service, '13912340301');
    const token = await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));

    await page.click('[data-action="open-task-board"]');
    await page.waitForSelector('[data-view="task-board"]');

    // A 工作日 task made in the detail editor.
    await page.click('[data-action="toolbar-create-task"]');
    const detail = '[data-editor="detail"]';
    await page.waitForSelector(detail);
    await waitFor(() => page.evaluate(() => document.activeElement?.getAttribute('data-field') === 'title'), { what: 'the title to be focused' });
    await page.keyboard.type('晨会');
    await page.click(`${detail} [data-field="repeat"]`);
    await page.click('.repeat-picker [data-repeat="workday"]');
    await page.click(`${detail} [data-action="save-detail"]`);
    await page.waitForSelector(detail, { state: 'detached' });
    const made = await waitFor(
      async () => {
        const todos = (await service.call('GET', '/todos?scope=all&sort=manual&page=1&page_size=100', { token })).items;
        return todos.find((todo) => todo.name === '晨会' && !todo.is_repeat_occurrence);
      },
      { what: 'the service to hold the task' },
    );
    assert.equal(made.repeat_rule.repeat_type, 'weekly');
    assert.deepEqual(made.repeat_rule.repeat_rule.weekdays, [1, 2, 3, 4, 5]);
    assert.equal(made.repeat_rule.repeat_rule.holiday_adjusted, true);

    // The editor starts a new task today; moved to the week before National Day, its days follow
    // the official schedule.
    const start = Date.parse('2026-09-28T09:00:00+08:00') / 1000;
    await service.call('PATCH', `/todos/${made.id}`, { token, body: { start_at: start, due_at: start + 1800 } });
    const heldOn = async (date) => {
      const day = await service.call('GET', `/todos/today?date=${shanghaiDay(date)}`, { token });
      return day.items.some((item) => item.template_todo_id === made.id);
    };
    assert.deepEqual(
      await Promise.all(['2026-09-30', '2026-10-01', '2026-10-07', '2026-10-09', '2026-10-10', '2026-10-11'].map(heldOn)),
      [true, false, false, true, true, false],
    );

    // The month view of October 2026.
    await page.click('[data-tab="calendar"]');
    await page.waitForSelector('[data-calendar-view="month"]');
    const now = new Date();
    const monthsAway = (now.getFullYear() - 2026) * 12 + now.getMonth() - 9;
    for (let step = 0; step < Math.abs(monthsAway); step += 1) {
      await page.click(`[data-calendar-step="${monthsAway > 0 ? 'previous' : 'next'}"]`);
    }
    await waitFor(async () => (await page.textContent('[data-calendar-title]')).includes('2026年10月'), { what: 'October 2026' });
    const cell = async (key) =>
      page.$eval(`[data-calendar-day="${key}"]`, (node) => ({
        note: node.querySelector('.month-cell__note')?.textContent.trim() ?? '',
        badge: node.querySelector('[data-calendar-badge]')?.textContent.trim() ?? '',
      }));
    assert.deepEqual(await cell('10-1'), { note: '国庆节', badge: '休' });
    assert.deepEqual(await cell('10-7'), { note: '国庆节', badge: '休' });
    assert.deepEqual(await cell('10-10'), { note: '九月', badge: '班' });
    assert.deepEqual(await cell('10-8'), { note: '寒露', badge: '' });
    assert.deepEqual(await cell('10-18'), { note: '重阳节', badge: '' });
    if (SCREENSHOTS) {
      await waitFor(() => page.evaluate(() => document.querySelector('.toast') === null), { timeout: 15000, what: 'the toasts to go' });
      await page.waitForTimeout(400);
      await page.screenshot({ path: `${SCREENSHOTS}/calendar-october-2026.png` });
    }
  });
});
