import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter, type Router } from 'vue-router';
import * as accountApi from '../foundation/account-api';
import { reportAnalyticsEvent } from '../foundation/analytics/analytics-client';
import { AFTER_PAINT_LIMIT_MS } from '../foundation/after-paint';
import { ApiError } from '../foundation/api-error';
import { useAuthStore } from '../foundation/auth-store';
import { getToken } from '../foundation/storage';
import { toast } from '../foundation/toast';
import { windowDragDirective } from '../foundation/window-drag';
import SignInView from './SignInView.vue';

vi.mock('../foundation/account-api');
vi.mock('../foundation/analytics/analytics-client', async (original) => ({
  ...(await original<typeof import('../foundation/analytics/analytics-client')>()),
  reportAnalyticsEvent: vi.fn(),
}));

const api = vi.mocked(accountApi);
const USER = { id: 'u-1', phone_bound: true };

let router: Router;
let view: VueWrapper;

async function mountView(path = '/login?redirect=/today-memo', { painted = true } = {}): Promise<VueWrapper> {
  router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/login', name: 'login', component: SignInView },
      { path: '/', name: 'home', component: { template: '<div data-view="home" />' } },
      { path: '/today-memo', name: 'today-memo', component: { template: '<div data-view="today" />' } },
    ],
  });
  await router.push(path);
  view = mount({ template: '<router-view />' }, {
    attachTo: document.body,
    global: { plugins: [router], directives: { 'window-drag': windowDragDirective } },
  });
  await flushPromises();
  // The page views go out once the view has been painted.
  if (painted) await vi.advanceTimersByTimeAsync(AFTER_PAINT_LIMIT_MS);
  return view;
}

const phoneField = () => view.get<HTMLInputElement>('input[name="phone"]');
const codeField = () => view.get<HTMLInputElement>('input[name="code"]');
const sendButton = () => view.get<HTMLButtonElement>('[data-action="send-code"]');
const submitButton = () => view.get<HTMLButtonElement>('[data-action="submit"]');
const hint = (name: 'phone' | 'code') => view.get(`[data-hint="${name}"]`);
const toastMessages = () => toast.toasts.map((item) => `${item.type}:${item.message}`);
const events = () => vi.mocked(reportAnalyticsEvent).mock.calls.map(([event]) => [event.eventName, event.result, event.properties]);

async function typePhone(text: string): Promise<void> {
  await phoneField().setValue(text);
}

async function agree(): Promise<void> {
  await view.get('input[name="agreement"]').setValue(true);
}

async function sendCodeTo(phone: string, cooldownSeconds?: number): Promise<void> {
  api.sendVerificationCode.mockResolvedValueOnce(cooldownSeconds === undefined ? {} : { cooldown_seconds: cooldownSeconds });
  await typePhone(phone);
  await sendButton().trigger('click');
  await flushPromises();
}

function paste(text: string) {
  const event = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent;
  Object.defineProperty(event, 'clipboardData', { value: { getData: () => text } });
  codeField().element.dispatchEvent(event);
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  localStorage.clear();
  setActivePinia(createPinia());
  vi.mocked(reportAnalyticsEvent).mockClear();
  for (const operation of Object.values(api)) operation.mockReset();
});

afterEach(() => {
  vi.restoreAllMocks();
  view?.unmount();
  toast.clear();
  delete window.__QUORVEL__;
  vi.useRealTimers();
});

describe('the sign-in view: fields', () => {
  it('groups the phone 3-4-4, keeps digits only, and tells what is missing under the field', async () => {
    await mountView();
    expect(hint('phone').text()).toBe('');
    await typePhone('139a1234');
    expect(phoneField().element.value).toBe('139 1234');
    expect(hint('phone').text()).toBe('请输入 11 位有效手机号');
    await typePhone('13912345678901');
    expect(phoneField().element.value).toBe('139 1234 5678');
    expect(hint('phone').text()).toBe('请先勾选用户协议和隐私政策');
    expect(sendButton().element.disabled).toBe(true);
    await agree();
    expect(hint('phone').text()).toBe('手机号格式正确，可获取验证码');
    expect(hint('phone').attributes('data-tone')).toBe('success');
    expect(sendButton().element.disabled).toBe(false);
    await typePhone('129 1234 5678');
    expect(sendButton().element.disabled).toBe(true);
  });

  it('takes pasted digits into the code field, at most six, and keeps the focus there', async () => {
    await mountView();
    codeField().element.focus();
    paste('12-34 56');
    await flushPromises();
    expect(codeField().element.value).toBe('123456');
    paste('87654321');
    await flushPromises();
    expect(codeField().element.value).toBe('876543');
    expect(document.activeElement).toBe(codeField().element);
    expect(hint('code').text()).toBe('已输入 6/6 位');
    await codeField().setValue('1a2');
    expect(codeField().element.value).toBe('12');
    expect(hint('code').text()).toBe('已输入 2/6 位');
  });

  it('sending without agreement warns; an invalid phone shows the phone error until it becomes valid', async () => {
    await mountView();
    await typePhone('13912345678');
    await view.get('form').trigger('submit');
    expect(toastMessages()).toEqual(['warning:请先阅读并同意《用户协议》和《隐私政策》']);
    await agree();
    await typePhone('1291234');
    await view.get('form').trigger('submit');
    expect(hint('phone').text()).toBe('请输入正确的手机号');
    expect(hint('phone').attributes('data-tone')).toBe('error');
    await typePhone('139123');
    expect(hint('phone').text()).toBe('请输入正确的手机号');
    await typePhone('13912345678');
    expect(hint('phone').text()).toBe('手机号格式正确，可获取验证码');
    expect(api.sendVerificationCode).not.toHaveBeenCalled();
  });
});

describe('the sign-in view: its page views', () => {
  it('are sent once the view has been painted, not before the first screen', async () => {
    await mountView('/login', { painted: false });
    expect(events()).toEqual([]);
    await vi.advanceTimersByTimeAsync(AFTER_PAINT_LIMIT_MS);
    expect(events()).toEqual([
      ['auth_page_view', undefined, { entry: 'app_open', is_phone_binding: false }],
      ['page_view', 'success', { from: '' }],
    ]);
  });
});

describe('the sign-in view: sending a code', () => {
  it('counts the cooldown down on the button, then offers to resend', async () => {
    await mountView();
    await agree();
    let answer!: (value: { cooldown_seconds: number }) => void;
    api.sendVerificationCode.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    await typePhone('13912345678');
    expect(sendButton().text()).toBe('获取验证码');
    await sendButton().trigger('click');
    expect(sendButton().text()).toBe('发送中...');
    expect(sendButton().element.disabled).toBe(true);
    answer({ cooldown_seconds: 3 });
    await flushPromises();
    expect(api.sendVerificationCode).toHaveBeenCalledWith('13912345678', 'login_register');
    expect(sendButton().text()).toBe('3s');
    expect(sendButton().element.disabled).toBe(true);
    expect(toastMessages()).toEqual(['success:验证码已发送']);
    expect(hint('phone').text()).toBe('验证码已发送至 139****5678');
    expect(document.activeElement).toBe(codeField().element);
    vi.advanceTimersByTime(1000);
    await flushPromises();
    expect(sendButton().text()).toBe('2s');
    vi.advanceTimersByTime(2000);
    await flushPromises();
    expect(sendButton().text()).toBe('重发');
    expect(sendButton().element.disabled).toBe(false);
    expect(events()).toEqual([
      ['auth_page_view', undefined, { entry: 'app_open', is_phone_binding: false }],
      ['page_view', 'success', { from: '' }],
      ['auth_method_click', undefined, { method: 'sms_code', scene: 'login_register' }],
      ['sms_code_request', undefined, { scene: 'login_register', has_phone: true }],
      ['sms_code_send_result', 'success', { scene: 'login_register', cooldown_seconds: 3, error_message: '' }],
    ]);
  });

  it.each([[0], [undefined]])('a cooldown of %s gives 60 seconds', async (seconds) => {
    await mountView();
    await agree();
    await sendCodeTo('13912345678', seconds);
    expect(sendButton().text()).toBe('60s');
  });

  it('a failed send shows the mapped text for 3200 ms and reports the failure', async () => {
    await mountView();
    await agree();
    api.sendVerificationCode.mockRejectedValueOnce(
      new ApiError('VERIFICATION_CODE_SEND_COOLDOWN', 429, 429, 'VERIFICATION_CODE_SEND_COOLDOWN'),
    );
    await typePhone('13912345678');
    const errorToast = vi.spyOn(toast, 'error');
    await sendButton().trigger('click');
    await flushPromises();
    expect(toastMessages()).toEqual(['error:验证码发送太频繁，请稍后再试']);
    expect(errorToast).toHaveBeenCalledWith('验证码发送太频繁，请稍后再试', 3200);
    expect(sendButton().text()).toBe('获取验证码');
    expect(events().at(-1)).toEqual([
      'sms_code_send_result',
      'fail',
      { scene: 'login_register', cooldown_seconds: null, error_message: '验证码发送太频繁，请稍后再试' },
    ]);
  });

  it('another phone number forgets the sent code and disables submit until a new code is sent', async () => {
    await mountView();
    await agree();
    await sendCodeTo('13912345678');
    await codeField().setValue('123456');
    expect(submitButton().element.disabled).toBe(false);
    await typePhone('13912345679');
    expect(codeField().element.value).toBe('');
    expect(sendButton().text()).toBe('获取验证码');
    expect(sendButton().element.disabled).toBe(false);
    await codeField().setValue('123456');
    expect(submitButton().element.disabled).toBe(true);
    // The first cooldown's timer is gone: the new one counts one second per second.
    await sendCodeTo('13912345679');
    vi.advanceTimersByTime(1000);
    await flushPromises();
    expect(sendButton().text()).toBe('59s');
  });
});

describe('the sign-in view: a send answered late', () => {
  function sendPending(): () => void {
    let answer!: (value: { cooldown_seconds: number }) => void;
    api.sendVerificationCode.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    return () => answer({ cooldown_seconds: 60 });
  }

  it('a number changed while the code was on its way does not count as sent', async () => {
    await mountView();
    await agree();
    const answer = sendPending();
    await typePhone('13912345678');
    await sendButton().trigger('click');
    await typePhone('13912345679');
    answer();
    await flushPromises();
    expect(api.sendVerificationCode).toHaveBeenCalledWith('13912345678', 'login_register');
    expect(hint('phone').text()).toBe('手机号格式正确，可获取验证码');
    expect(sendButton().text()).toBe('获取验证码');
    expect(sendButton().element.disabled).toBe(false);
    await codeField().setValue('123456');
    expect(submitButton().element.disabled).toBe(true);
  });

  it('an answer after the view left starts no cooldown timer', async () => {
    await mountView();
    await agree();
    const answer = sendPending();
    await typePhone('13912345678');
    await sendButton().trigger('click');
    view.unmount();
    answer();
    await flushPromises();
    toast.clear();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('the sign-in view: submitting', () => {
  it('signs in with the code and goes to the redirect target', async () => {
    await mountView('/login?redirect=/today-memo');
    await agree();
    await sendCodeTo('139 1234 5678');
    expect(submitButton().text()).toBe('登录 / 注册');
    await codeField().setValue('12345');
    expect(submitButton().element.disabled).toBe(true);
    api.loginByCode.mockResolvedValueOnce({ token: 'tok-1', user: USER, is_new_user: false });
    await codeField().setValue('123456');
    await submitButton().trigger('click');
    await flushPromises();
    expect(api.loginByCode).toHaveBeenCalledWith('13912345678', '123456');
    expect(getToken()).toBe('tok-1');
    expect(useAuthStore().isAuthenticated).toBe(true);
    expect(toastMessages()).toContain('success:登录成功');
    expect(router.currentRoute.value.fullPath).toBe('/today-memo');
    expect(events()).toContainEqual(['sms_code_submit', undefined, { scene: 'login_register', method: 'sms_code' }]);
  });

  it.each([
    ['https://evil.example/', '/'],
    ['/index.html#/x', '/'],
    ['', '/'],
  ])('a redirect of %j lands on %s', async (redirect, target) => {
    await mountView(`/login?redirect=${encodeURIComponent(redirect)}`);
    await agree();
    await sendCodeTo('13912345678');
    api.loginByCode.mockResolvedValueOnce({ token: 'tok-1', user: USER });
    await codeField().setValue('123456');
    await submitButton().trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe(target);
  });

  it('a wrong code becomes the code error and a toast, clears the code and keeps the view', async () => {
    await mountView();
    await agree();
    await sendCodeTo('13912345678');
    api.loginByCode.mockRejectedValueOnce(new ApiError('VERIFICATION_CODE_INVALID', 400, 400, 'VERIFICATION_CODE_INVALID'));
    await codeField().setValue('654321');
    await submitButton().trigger('click');
    await flushPromises();
    expect(hint('code').text()).toBe('验证码错误，请重新输入');
    expect(hint('code').attributes('data-tone')).toBe('error');
    expect(toastMessages()).toEqual(['success:验证码已发送', 'error:验证码错误，请重新输入']);
    expect(codeField().element.value).toBe('');
    expect(document.activeElement).toBe(codeField().element);
    expect(router.currentRoute.value.name).toBe('login');
    expect(submitButton().element.disabled).toBe(true);
    expect(events().at(-1)).toEqual([
      'auth_failed',
      'fail',
      { method: 'sms_code', scene: 'login_register', error_message: '验证码错误，请重新输入' },
    ]);
  });

  it('a failure without a message shows "登录失败"', async () => {
    await mountView();
    await agree();
    await sendCodeTo('13912345678');
    api.loginByCode.mockRejectedValueOnce(new Error(''));
    await codeField().setValue('654321');
    await submitButton().trigger('click');
    await flushPromises();
    expect(hint('code').text()).toBe('登录失败');
  });
});

describe('the sign-in view: binding a phone', () => {
  beforeEach(() => {
    localStorage.setItem('quorvel-tandel.auth.token', 'wx-token');
  });

  async function mountBinding(): Promise<void> {
    const auth = useAuthStore();
    auth.setToken('wx-token');
    auth.setUser({ id: 'wx-1', phone_bound: false });
    auth.setRequiresPhoneBinding(true);
    await mountView('/login?redirect=/&bind_phone=1');
  }

  it('binds the phone with a change_phone code and enters as a signed-in user', async () => {
    await mountBinding();
    expect(view.get('h1').text()).toBe('绑定手机号');
    expect(view.get('[data-notice="binding"]').text()).toContain('微信账号需要绑定手机号');
    expect(document.activeElement).toBe(phoneField().element);
    await agree();
    await typePhone('13912345678');
    expect(hint('phone').text()).toBe('手机号格式正确，可获取验证码完成绑定');
    await sendCodeTo('13912345678');
    expect(api.sendVerificationCode).toHaveBeenCalledWith('13912345678', 'change_phone');
    expect(hint('phone').text()).toBe('验证码已发送至 139****5678，验证后即可完成微信绑定');
    expect(submitButton().text()).toBe('完成绑定并进入 Quorvel');
    api.bindWechatPhone.mockResolvedValueOnce(null);
    await codeField().setValue('123456');
    await submitButton().trigger('click');
    await flushPromises();
    expect(api.bindWechatPhone).toHaveBeenCalledWith('13912345678', '123456');
    expect(toastMessages()).toContain('success:手机号绑定成功');
    expect(useAuthStore().isAuthenticated).toBe(true);
    expect(router.currentRoute.value.fullPath).toBe('/');
    expect(events()[0]).toEqual(['auth_page_view', undefined, { entry: 'phone_binding', is_phone_binding: true }]);
    expect(events()).toContainEqual(['sms_code_submit', undefined, { scene: 'change_phone', method: 'wechat' }]);
  });

  it('going back signs out locally and empties the fields', async () => {
    await mountBinding();
    await agree();
    await sendCodeTo('13912345678');
    await codeField().setValue('123');
    await view.get('[data-action="back-to-sign-in"]').trigger('click');
    await flushPromises();
    expect(getToken()).toBeNull();
    expect(useAuthStore().token).toBeNull();
    expect(view.get('h1').text()).toBe('登录 / 注册');
    expect(phoneField().element.value).toBe('');
    expect(codeField().element.value).toBe('');
    expect(sendButton().text()).toBe('获取验证码');
    expect(toastMessages()).toContain('info:已返回登录 / 注册');
    expect(document.activeElement).toBe(phoneField().element);
  });
});

describe('the sign-in view: window buttons and links', () => {
  it('in a plain browser the window buttons say why nothing happened', async () => {
    await mountView();
    await view.get('[aria-label="最小化"]').trigger('click');
    await view.get('[aria-label="关闭"]').trigger('click');
    await flushPromises();
    expect(toastMessages()).toEqual(['info:已最小化到后台', 'warning:浏览器预览中不会关闭窗口']);
  });

  it('in the app the window buttons and the agreement links call the shell', async () => {
    const invoke = vi.fn().mockResolvedValue(undefined);
    window.__QUORVEL__ = { label: 'main', invoke, listen: vi.fn(), emit: vi.fn() } as never;
    await mountView();
    await view.get('[aria-label="最小化"]').trigger('click');
    await view.get('[aria-label="关闭"]').trigger('click');
    await view.get('[data-action="agreement"]').trigger('click');
    await view.get('[data-action="privacy"]').trigger('click');
    await flushPromises();
    const commands = invoke.mock.calls.filter(([command]) => command !== 'window:start_dragging');
    expect(commands.map(([command]) => command)).toEqual(['window_minimize', 'window_close', 'opener:open_url', 'opener:open_url']);
    expect(commands[2]?.[1]).toEqual({ url: expect.stringMatching(/agreement/) });
    expect(commands[3]?.[1]).toEqual({ url: expect.stringMatching(/privacy/) });
    expect(toastMessages()).toEqual([]);
  });
});

describe('the sign-in view: WeChat login', () => {
  const AUTH_URL = 'http://127.0.0.1:3000/api/v1/wechat/authorize?state=s-1';

  async function openWechat(expiresInMs = 120000): Promise<void> {
    await mountView('/login?redirect=/today-memo');
    await agree();
    api.createWechatLoginSession.mockResolvedValueOnce({ auth_url: AUTH_URL, state: 's-1', expires_at: Date.now() + expiresInMs });
    await view.get('[data-action="wechat"]').trigger('click');
    await flushPromises();
  }

  const dialog = () => view.find('[data-dialog="wechat"]');
  const statusLine = () => [view.get('.wechat-dialog__status-title').text(), view.get('.wechat-dialog__status-text').text()];

  it('without the agreement it warns and creates no session', async () => {
    await mountView();
    await view.get('[data-action="wechat"]').trigger('click');
    await flushPromises();
    expect(toastMessages()).toEqual(['warning:请先阅读并同意《用户协议》和《隐私政策》']);
    expect(api.createWechatLoginSession).not.toHaveBeenCalled();
    expect(dialog().exists()).toBe(false);
    expect(events().at(-1)).toEqual(['auth_method_click', undefined, { method: 'wechat', scene: 'login_register' }]);
  });

  it('shows the authorisation page, polls every 1500 ms while pending and expires by the clock', async () => {
    api.getWechatLoginSession.mockResolvedValue({ status: 'pending' });
    await openWechat(4000);
    expect(view.get('iframe').attributes('src')).toBe(AUTH_URL);
    expect(view.get('iframe').attributes('title')).toBe('WeChat login QR code');
    expect(statusLine()).toEqual(['等待扫码', '请使用微信扫描二维码']);
    expect(view.get('[data-countdown]').text()).toBe('有效期 00:04');
    expect(api.getWechatLoginSession).toHaveBeenCalledTimes(1);
    expect(api.getWechatLoginSession).toHaveBeenCalledWith('s-1');
    expect(events()).toContainEqual(['wechat_login_qr_show', undefined, { state: 's-1', expires_at: expect.any(Number) }]);
    vi.advanceTimersByTime(1500);
    await flushPromises();
    expect(api.getWechatLoginSession).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(2500);
    await flushPromises();
    expect(statusLine()).toEqual(['二维码已过期', '请重新获取二维码后扫码']);
    expect(view.get('[data-block="result"]').text()).toBe('二维码已过期请重新获取二维码');
    const polls = api.getWechatLoginSession.mock.calls.length;
    vi.advanceTimersByTime(10000);
    await flushPromises();
    expect(api.getWechatLoginSession).toHaveBeenCalledTimes(polls);

    api.createWechatLoginSession.mockResolvedValueOnce({ auth_url: AUTH_URL, state: 's-2', expires_at: Date.now() + 60000 });
    await view.get('[data-action="retry"]').trigger('click');
    await flushPromises();
    expect(statusLine()).toEqual(['等待扫码', '请使用微信扫描二维码']);
    expect(api.getWechatLoginSession).toHaveBeenLastCalledWith('s-2');
  });

  it.each([
    ['a failed session with its message', () => api.getWechatLoginSession.mockResolvedValue({ status: 'failed', message: 'WECHAT_LOGIN_SESSION_INVALID' }), '微信登录二维码已失效，请重新扫码'],
    ['a failed session without a message', () => api.getWechatLoginSession.mockResolvedValue({ status: 'failed' }), '微信授权失败，请重新扫码'],
    ['success without user information', () => api.getWechatLoginSession.mockResolvedValue({ status: 'success', token: 't' }), '微信登录响应缺少用户信息'],
    ['a failed request', () => api.getWechatLoginSession.mockRejectedValue(new Error('network down')), 'network down'],
  ])('%s ends in "授权失败" with its text and stops polling', async (_case, answer, text) => {
    answer();
    await openWechat();
    expect(statusLine()).toEqual(['授权失败', text]);
    expect(view.get('[data-block="result"]').text()).toBe('授权失败请重新发起微信登录');
    expect(events().at(-1)).toEqual(['auth_failed', 'fail', { method: 'wechat', scene: 'login_register', error_message: text }]);
    vi.advanceTimersByTime(6000);
    await flushPromises();
    expect(api.getWechatLoginSession).toHaveBeenCalledTimes(1);
    expect(getToken()).toBeNull();
  });

  it.each([
    ['nested', { status: 'success', auth: { token: 'wx-1', user: USER, is_new_user: false } }],
    ['at the top level', { status: 'success', token: 'wx-1', user: USER }],
  ] as const)('success with the answer %s signs in and goes to the redirect', async (_case, answer) => {
    api.getWechatLoginSession.mockResolvedValueOnce({ status: 'pending' }).mockResolvedValueOnce(answer);
    await openWechat();
    vi.advanceTimersByTime(1500);
    await flushPromises();
    expect(getToken()).toBe('wx-1');
    expect(useAuthStore().isAuthenticated).toBe(true);
    expect(toastMessages()).toEqual(['success:微信登录成功']);
    expect(router.currentRoute.value.fullPath).toBe('/today-memo');
  });

  it('an account without a phone closes the dialog and switches to binding mode', async () => {
    api.getWechatLoginSession.mockResolvedValueOnce({ status: 'success', token: 'wx-2', user: { id: 'wx-2', phone_bound: false } });
    await openWechat();
    await flushPromises();
    expect(dialog().exists()).toBe(false);
    expect(useAuthStore().requiresPhoneBinding).toBe(true);
    expect(view.get('h1').text()).toBe('绑定手机号');
    expect(submitButton().text()).toBe('完成绑定并进入 Quorvel');
    expect(toastMessages()).toEqual(['info:该微信账号需要先绑定手机号']);
    expect(document.activeElement).toBe(phoneField().element);
    expect(router.currentRoute.value.name).toBe('login');
  });

  it('a second load of the authorisation page means it was scanned', async () => {
    api.getWechatLoginSession.mockResolvedValue({ status: 'pending' });
    await openWechat();
    await view.get('iframe').trigger('load');
    expect(view.find('[data-block="success"]').exists()).toBe(false);
    await view.get('iframe').trigger('load');
    expect(view.get('[data-block="success"]').text()).toBe('登录成功正在进入 Quorvel');
    expect(statusLine()).toEqual(['登录成功', '正在进入 Quorvel']);
    expect(view.find('[data-countdown]').exists()).toBe(false);
  });

  it.each([
    ['the close button', '[aria-label="关闭微信登录"]'],
    ['the backdrop', '[data-dialog="wechat"]'],
  ])('%s cancels: the dialog closes and polling stops', async (_case, selector) => {
    api.getWechatLoginSession.mockResolvedValue({ status: 'pending' });
    await openWechat();
    await view.get(selector).trigger('click');
    expect(dialog().exists()).toBe(false);
    expect(toastMessages()).toEqual(['info:已取消微信授权']);
    vi.advanceTimersByTime(6000);
    await flushPromises();
    expect(api.getWechatLoginSession).toHaveBeenCalledTimes(1);
  });

  it('a poll still hanging from a cancelled login neither holds up the next login nor changes it when it answers', async () => {
    let lateAnswer!: (value: accountApi.WechatLoginSessionStatus) => void;
    api.getWechatLoginSession.mockReturnValueOnce(new Promise((resolve) => (lateAnswer = resolve)));
    await openWechat();
    await view.get('[aria-label="关闭微信登录"]').trigger('click');

    api.getWechatLoginSession.mockResolvedValue({ status: 'pending' });
    api.createWechatLoginSession.mockResolvedValueOnce({ auth_url: AUTH_URL, state: 's-2', expires_at: Date.now() + 120000 });
    await view.get('[data-action="wechat"]').trigger('click');
    await flushPromises();
    expect(api.getWechatLoginSession).toHaveBeenLastCalledWith('s-2');
    vi.advanceTimersByTime(1500);
    await flushPromises();
    expect(api.getWechatLoginSession.mock.calls.filter(([state]) => state === 's-2')).toHaveLength(2);

    lateAnswer({ status: 'success', token: 'old', user: USER });
    await flushPromises();
    expect(getToken()).toBeNull();
    expect(statusLine()).toEqual(['等待扫码', '请使用微信扫描二维码']);
  });

  it('a session that cannot be created ends in "授权失败" with the mapped text', async () => {
    await mountView();
    await agree();
    api.createWechatLoginSession.mockRejectedValueOnce(new ApiError('WECHAT_NOT_CONFIGURED', 503, 503, 'WECHAT_NOT_CONFIGURED'));
    await view.get('[data-action="wechat"]').trigger('click');
    await flushPromises();
    expect(statusLine()).toEqual(['授权失败', '微信登录暂未配置，请稍后再试']);
    expect(api.getWechatLoginSession).not.toHaveBeenCalled();
  });

  it('a click inside the panel does not close it', async () => {
    api.getWechatLoginSession.mockResolvedValue({ status: 'pending' });
    await openWechat();
    await view.get('.wechat-dialog').trigger('click');
    expect(dialog().exists()).toBe(true);
  });
});
