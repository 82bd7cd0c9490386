// The settings view's device switches inside the real executable: "开机自启动" writes and removes
// the autostart entry of the private HOME, "自动更新" rewrites "auto-update-state.json", "卡片浮窗"
// hides and shows the today window, and "打开预览" opens the reminder window with its four cards.
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { click, signInThroughView } from './harness/app-input.mjs';
import { identifier, removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

const autostartEntry = (profile) => path.join(profile.home, '.config', 'autostart', `${identifier}.desktop`);
const exists = (file) => stat(file).then(() => true, () => false);
const switchOf = (label) => `[role="switch"][aria-label="${label}"]`;

describe('the settings view inside the app', { timeout: 240000 }, () => {
  let service;
  let app;
  let main;

  before(async () => {
    service = await startReferenceService();
    app = await launchAppAgainst(service);
    main = await app.page('main');
    await signInThroughView(main, service, '13912360001');
    await main.evaluate(() => (location.hash = '#/settings'));
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="settings"] [data-section="about"]') !== null), { what: 'the settings view' });
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  const checked = (label) => main.evaluate((query) => document.querySelector(query)?.getAttribute('aria-checked'), switchOf(label));
  const settled = (label) => waitFor(() => main.evaluate((query) => document.querySelector(query)?.getAttribute('aria-busy') === 'false', switchOf(label)), { what: `${label} saved` });

  test('开机自启动 shows the real state and removes then writes the autostart entry', async () => {
    // The first run turned autostart on; the view reads that back from the device.
    await waitFor(async () => (await checked('开机自启动')) === 'true', { what: 'the switch to show the enabled entry' });
    assert.equal(await exists(autostartEntry(app.profile)), true);
    await click(main, switchOf('开机自启动'));
    await settled('开机自启动');
    await waitFor(async () => !(await exists(autostartEntry(app.profile))), { what: 'the entry to go' });
    assert.equal(await checked('开机自启动'), 'false');
    await click(main, switchOf('开机自启动'));
    await settled('开机自启动');
    await waitFor(() => exists(autostartEntry(app.profile)), { what: 'the entry to come back' });
    assert.match(await readFile(autostartEntry(app.profile), 'utf8'), /Exec=/);
  });

  test('自动更新 rewrites auto-update-state.json', async () => {
    const file = path.join(app.profile.data, identifier, 'auto-update-state.json');
    await click(main, switchOf('自动更新'));
    await settled('自动更新');
    await waitFor(async () => JSON.parse(await readFile(file, 'utf8')).enabled === false, { what: 'the switch file to say off' });
    await click(main, switchOf('自动更新'));
    await settled('自动更新');
    await waitFor(async () => JSON.parse(await readFile(file, 'utf8')).enabled === true, { what: 'the switch file to say on' });
  });

  test('卡片浮窗 hides the today window at once and shows it again', async () => {
    // Every viewable top-level of the app but the 1200 × 800 main window: the today window here.
    const others = async () => (await app.windows()).filter((window) => window.mapState === 'IsViewable' && !(window.width === 1200 && window.height === 800));
    await main.evaluate(() => window.__QUORVEL__.invoke('open_today_window', { view: 'today' }));
    await waitFor(async () => (await others()).length > 0, { what: 'the today window to show' });
    await click(main, switchOf('卡片浮窗'));
    await settled('卡片浮窗');
    await waitFor(async () => (await others()).length === 0, { what: 'the today window to hide' });
    assert.equal(await checked('卡片浮窗'), 'false');
    await click(main, switchOf('卡片浮窗'));
    await settled('卡片浮窗');
    await waitFor(async () => (await others()).length > 0, { what: 'the today window to come back' });
  });

  test('打开预览 shows the four sample reminders', async () => {
    await main.evaluate(() => [...document.querySelectorAll('[data-section="preferences"] button')].find((button) => button.textContent.trim() === '打开预览').click());
    const popup = await app.page('task-reminder');
    const titles = () => popup.evaluate(() => [...document.querySelectorAll('[data-card-id] .reminder-card__title')].map((title) => title.textContent.trim()));
    // The stack shows three cards folded; unfolding it shows the fourth.
    await waitFor(async () => (await titles()).length >= 3, { what: 'the preview cards' });
    if ((await titles()).length < 4) await click(popup, '[data-action="toggle-overflow"]');
    await waitFor(async () => (await titles()).length === 4, { what: 'the fourth preview card' });
    assert.deepEqual([...(await titles())].sort(), ['提交路演 PPT 最终版', '整理今天客户回访清单', '整理客户验收遗留问题并同步处理计划', '确认供应商合同修订意见'].sort());
  });
});
