import { describe, expect, it } from 'vitest';
import { countdownText, interpretSessionAnswer, parseExpiry, prepareAuthUrl, secondsLeft } from './wechat-login';

const NOW = Date.UTC(2026, 11, 15, 8, 0, 0);
const USER = { id: 'u-1', phone_bound: true };

describe('the WeChat login pieces', () => {
  it.each([
    ['https://open.weixin.qq.com/connect/qrconnect?appid=a&state=s', true],
    ['https://sub.open.weixin.qq.com/qr?x=1', true],
    ['http://127.0.0.1:3000/wechat/authorize?state=s', false],
    ['not a url', false],
  ])('%s gets the compact look: %s', (url, extended) => {
    const prepared = prepareAuthUrl(url, 'open.weixin.qq.com');
    if (!extended) {
      expect(prepared).toBe(url);
      return;
    }
    const query = new URL(prepared).searchParams;
    expect([query.get('stylelite'), query.get('color_scheme'), query.get('self_redirect')]).toEqual(['1', 'light', 'true']);
    expect(query.get('state') ?? query.get('x')).toBeTruthy();
  });

  it.each(['javascript:alert(document.cookie)', 'JavaScript:void(0)', 'data:text/html,<script>alert(1)</script>', 'file:///etc/passwd'])(
    'the address %s is never framed',
    (url) => {
      expect(prepareAuthUrl(url, 'open.weixin.qq.com')).toBe('');
    },
  );

  it.each([
    [NOW + 120000, NOW + 120000],
    [String(NOW + 120000), NOW + 120000],
    [(NOW + 120000) / 1000, NOW + 120000],
    [String((NOW + 120000) / 1000), NOW + 120000],
    [new Date(NOW + 120000).toISOString(), NOW + 120000],
    ['soon', NOW + 300000],
    [null, NOW + 300000],
    [0, NOW + 300000],
  ])('expiry %j is %d', (value, expected) => {
    expect(parseExpiry(value, NOW)).toBe(expected);
  });

  it('counts whole seconds up and shows minutes and seconds with two digits', () => {
    expect(secondsLeft(NOW + 299001, NOW)).toBe(300);
    expect(secondsLeft(NOW - 5, NOW)).toBe(0);
    expect(countdownText(300)).toBe('有效期 05:00');
    expect(countdownText(59)).toBe('有效期 00:59');
  });

  it.each([
    [{ status: 'pending' }, { kind: 'pending' }],
    [{ status: 'expired' }, { kind: 'expired' }],
    [{ status: 'failed', message: 'WECHAT_LOGIN_SESSION_INVALID' }, { kind: 'failed', message: 'WECHAT_LOGIN_SESSION_INVALID' }],
    [{ status: 'failed', msg: 'refused' }, { kind: 'failed', message: 'refused' }],
    [{ status: 'failed' }, { kind: 'failed', message: 'WECHAT_OAUTH_INVALID' }],
    [{ status: 'success', auth: { token: 't', user: USER } }, { kind: 'success', auth: { token: 't', user: USER } }],
    [{ status: 'success', token: 't', user: USER }, { kind: 'success', auth: { token: 't', user: USER, is_new_user: undefined } }],
    [{ status: 'success', token: 't' }, { kind: 'failed', message: '微信登录响应缺少用户信息' }],
  ] as const)('%j means %j', (answer, outcome) => {
    expect(interpretSessionAnswer(answer as never)).toEqual(outcome);
  });
});
