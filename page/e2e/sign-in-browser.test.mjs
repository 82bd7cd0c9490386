// Sign-in in a plain browser against the reference service: the code comes from the service log.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { requestCode } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

describe('signing in from the browser', { timeout: 180000 }, () => {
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

  /** A page on the sign-in view with nothing signed in from an earlier test. */
  async function openSignIn() {
    const page = await browser.context.newPage();
    await page.goto(`${site.origin}/index.html`);
    await page.evaluate(() => localStorage.clear());
    await page.goto(`${site.origin}/index.html#/`);
    await page.reload();
    await page.waitForSelector('[data-view="login"]');
    return page;
  }

  test('a phone and the code from the service log sign in and land on "/"', async () => {
    const phone = '13912340001';
    const page = await openSignIn();

    await page.fill('input[name="phone"]', phone);
    assert.equal(await page.inputValue('input[name="phone"]'), '139 1234 0001');
    assert.equal(await page.isDisabled('[data-action="send-code"]'), true);
    await page.check('input[name="agreement"]');
    await page.click('[data-action="send-code"]');
    await waitFor(async () => (await page.textContent('[data-action="send-code"]')).trim() === '60s', {
      what: 'the send button to count down',
    });
    const code = await waitFor(async () => service.loggedCode(phone, 'login_register'), { what: 'the code in the service log' });
    assert.equal(await page.textContent('[data-hint="phone"]'), '验证码已发送至 139****0001');

    await page.fill('input[name="code"]', code);
    assert.equal(await page.textContent('[data-hint="code"]'), '已输入 6/6 位');
    await page.click('[data-action="submit"]');
    await page.waitForSelector('[data-view="home"]');
    assert.equal(new URL(page.url()).hash, '#/');
    assert.ok(await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token')));
    await page.close();
  });

  test('a wrong code stays on the sign-in view with the service\'s text under the code field', async () => {
    const phone = '13912340002';
    const page = await openSignIn();
    await page.fill('input[name="phone"]', phone);
    await page.check('input[name="agreement"]');
    const code = await requestCode(page, service, phone);
    const wrong = code === '000000' ? '111111' : '000000';
    await page.fill('input[name="code"]', wrong);
    await page.click('[data-action="submit"]');
    await waitFor(async () => (await page.textContent('[data-hint="code"]')) === '验证码错误，请重新输入', {
      what: 'the wrong-code text',
    });
    assert.equal(await page.inputValue('input[name="code"]'), '');
    assert.match(new URL(page.url()).hash, /^#\/login/);
    await page.close();
  });

  /** Opens the WeChat dialog and answers on the service's development authorisation page in its frame. */
  async function answerWechatLogin(page, button, openId) {
    await page.check('input[name="agreement"]');
    await page.click('[data-action="wechat"]');
    const frameElement = await page.waitForSelector('[data-dialog="wechat"] iframe');
    assert.equal(await frameElement.getAttribute('title'), 'WeChat login QR code');
    const frame = await frameElement.contentFrame();
    await frame.waitForSelector('form');
    if (openId) await frame.fill('input[name="open_id"]', openId);
    await frame.click(`button:text-is("${button}")`);
  }

  test('a WeChat login approved on the development page asks for a phone, and binding it lands on "/"', async () => {
    const phone = '13912340011';
    const page = await openSignIn();
    await answerWechatLogin(page, '同意', 'e2e-wechat-bind');

    await page.waitForSelector('[data-view="login"][data-mode="binding"]');
    await page.waitForSelector('[data-dialog="wechat"]', { state: 'detached' });
    assert.match(await page.textContent('[data-notice="binding"]'), /微信账号需要绑定手机号/);
    assert.equal((await page.textContent('[data-action="submit"]')).trim(), '完成绑定并进入 Quorvel');
    const wechatToken = await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));
    await assert.rejects(service.call('GET', '/me', { token: wechatToken }), /PHONE_BINDING_REQUIRED/);

    await page.fill('input[name="phone"]', phone);
    const code = await requestCode(page, service, phone, 'change_phone');
    assert.equal(await page.textContent('[data-hint="phone"]'), '验证码已发送至 139****0011，验证后即可完成微信绑定');
    await page.fill('input[name="code"]', code);
    await page.click('[data-action="submit"]');

    await page.waitForSelector('[data-view="home"]');
    assert.equal(new URL(page.url()).hash, '#/');
    const me = await service.call('GET', '/me', { token: wechatToken });
    assert.deepEqual([me.phone, me.phone_bound], [phone, true]);
    await page.close();
  });

  test('refusing on the development page leaves the dialog in its failed state', async () => {
    const page = await openSignIn();
    await answerWechatLogin(page, '拒绝');
    await waitFor(async () => (await page.getAttribute('[data-dialog="wechat"] [role="img"]', 'data-status')) === 'failed', {
      what: 'the dialog to fail',
    });
    assert.match(await page.textContent('[data-dialog="wechat"]'), /微信授权失败，请重新扫码/);
    assert.equal(await page.isVisible('[data-dialog="wechat"] [data-action="retry"]'), true);
    assert.match(new URL(page.url()).hash, /^#\/login/);
    assert.equal(await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token')), null);
    await page.close();
  });
});
