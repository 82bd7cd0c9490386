// The settings view in a plain browser against the reference service: the profile survives a
// reload, the phone changes with codes from the service log, WeChat and Feishu bind through the
// service's development pages. Pictures of the sections and dialogs go to QUORVEL_SETTINGS_SHOTS.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const AVATAR_PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR4nGMwLviPFTEMLQkAoiBogTfObdUAAAAASUVORK5CYII=', 'base64');
const shotsFolder = process.env.QUORVEL_SETTINGS_SHOTS;

describe('the settings view', { timeout: 300000 }, () => {
  let running;
  let service;
  let site;
  let browser;

  before(async () => {
    running = await startBrowserSite();
    ({ service, site, browser } = running);
    if (shotsFolder) await mkdir(shotsFolder, { recursive: true });
  });

  after(async () => {
    await running?.stop();
  });

  async function picture(page, name) {
    if (!shotsFolder) return;
    await page.evaluate(() => document.fonts?.ready);
    await new Promise((resolve) => setTimeout(resolve, 400));
    await page.screenshot({ path: path.join(shotsFolder, `${name}.png`) });
  }

  const toastShown = (page, text) =>
    page.waitForFunction((expected) => [...document.querySelectorAll('.toast')].some((toast) => toast.textContent.includes(expected)), text, { timeout: 15000 });

  /** A fresh page signed in as `phone` and showing the settings view. */
  async function openSettings(phone) {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(`${site.origin}/index.html`);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await signInThroughView(page, service, phone);
    await page.evaluate(() => (location.hash = '#/settings'));
    await page.waitForSelector('[data-view="settings"]');
    return page;
  }

  test('nickname and avatar are saved and survive a reload', async () => {
    const page = await openSettings('13912350001');
    await picture(page, 'settings-profile');
    await page.click('text=编辑资料');
    await page.setInputFiles('[data-testid="avatar-input"]', { name: 'me.png', mimeType: 'image/png', buffer: AVATAR_PNG });
    await page.fill('input[placeholder="请输入昵称"]', '小周');
    await page.click('.profile__actions >> text=保存');
    await toastShown(page, '账号资料已保存');

    await page.reload();
    await page.waitForSelector('[data-view="settings"]');
    await waitFor(async () => (await page.textContent('[data-testid="nav-name"]')) === '小周', { what: 'the saved nickname after the reload' });
    const avatar = await page.waitForSelector('.settings-nav__avatar img');
    assert.match(await avatar.getAttribute('src'), /\/api\/v1\/avatars\/[0-9a-f]{32}\.png$/);
    assert.ok(await avatar.evaluate((image) => image.complete && image.naturalWidth === 8), 'the stored picture loads');
    await page.close();
  });

  test('the phone changes with codes from the service log, and the new number signs in', async () => {
    const oldPhone = '13912350002';
    const newPhone = '13912350003';
    const page = await openSettings(oldPhone);
    await page.click('text=更换手机号');
    const dialog = page.locator('[role="dialog"][aria-label="更换手机号"]');
    await dialog.locator('text=获取验证码').click();
    const oldCode = await waitFor(async () => service.loggedCode(oldPhone, 'change_phone_verify_old'), { what: 'the code for the current number' });
    await dialog.locator('input[placeholder="请输入验证码"]').fill(oldCode);
    await picture(page, 'settings-phone-dialog');
    await dialog.locator('text=下一步').click();
    await dialog.locator('input[placeholder="请输入新的手机号"]').fill(newPhone);
    await dialog.locator('text=获取验证码').click();
    const newCode = await waitFor(async () => service.loggedCode(newPhone, 'change_phone_bind_new'), { what: 'the code for the new number' });
    await dialog.locator('input[placeholder="请输入验证码"]').fill(newCode);
    await dialog.locator('text=确认换绑').click();
    await toastShown(page, '手机号已完成换绑');
    await waitFor(async () => (await page.locator('[role="dialog"][aria-label="更换手机号"]').count()) === 0, { what: 'the dialog to close' });

    await page.click('button:has-text("退出登录")');
    await page.waitForSelector('[data-view="login"]');
    await signInThroughView(page, service, newPhone);
    await page.evaluate(() => (location.hash = '#/settings'));
    await page.waitForSelector('[data-view="settings"]');
    await waitFor(async () => (await page.textContent('.settings-nav__phone')) === '139****0003', { what: 'the new number on the same account' });
    await page.close();
  });

  test('WeChat binds through the development authorisation page in the dialog frame', async () => {
    const page = await openSettings('13912350004');
    await page.click('text=绑定微信');
    const frameElement = await page.waitForSelector('[data-dialog="wechat"] iframe');
    await picture(page, 'settings-wechat-dialog');
    const frame = await frameElement.contentFrame();
    await frame.waitForSelector('input[name="open_id"]');
    await frame.fill('input[name="open_id"]', 'dev-settings-e2e');
    await frame.click('button[value="approve"]');
    await toastShown(page, '微信绑定成功');
    await waitFor(async () => (await page.locator('text=已绑定，可使用微信登录').count()) === 1, { what: 'the bound row' });
    await waitFor(async () => (await page.locator('[data-dialog="wechat"]').count()) === 0, { what: 'the dialog to close' });
    await page.close();
  });

  test('Feishu binds with the key sent on the development channel page', async () => {
    const page = await openSettings('13912350005');
    await page.click('[data-testid="configure-feishu"]');
    const key = (await (await page.waitForSelector('[data-testid="binding-key"]')).textContent()).trim();
    assert.match(key, /^[2-9A-HJKMNP-Z]{8}$/);
    await picture(page, 'settings-feishu-dialog');
    const sent = await fetch(`${service.apiBaseUrl}/integrations/dev-channel/feishu`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ external_user_id: 'ou_settings_e2e', message: key }).toString(),
    });
    assert.equal(sent.status, 200);
    await page.click('text=刷新绑定状态');
    await toastShown(page, '飞书端同步已绑定');
    await page.waitForSelector('text=解除绑定');
    for (const [section, name] of [
      ['general', 'settings-general'],
      ['preferences', 'settings-preferences'],
      ['sync', 'settings-sync'],
      ['memory', 'settings-memory'],
      ['about', 'settings-about'],
    ]) {
      await page.click(`.settings-nav__item >> text=${{ general: '通用', preferences: '个人偏好', sync: '多端同步配置', memory: '记忆与存储', about: '关于 Quorvel' }[section]}`);
      await new Promise((resolve) => setTimeout(resolve, 700));
      await picture(page, name);
    }
    await page.close();
  });
});
