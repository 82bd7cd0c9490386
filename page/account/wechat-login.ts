// The pieces of a WeChat QR login that do not depend on the view: the authorisation address,
// the expiry, the countdown text and the meaning of a polled session answer.
import type { AuthResponse, WechatLoginSessionStatus } from '../foundation/account-api';

export const QR_POLL_INTERVAL_MS = 1500;
export const QR_COUNTDOWN_TICK_MS = 1000;
export const QR_DEFAULT_LIFETIME_MS = 300000;
export const WECHAT_FAILURE_CODE = 'WECHAT_OAUTH_INVALID';
export const MISSING_USER_TEXT = '微信登录响应缺少用户信息';

const MILLISECOND_THRESHOLD = 1e10;

const FRAMEABLE_PROTOCOLS = new Set(['http:', 'https:']);

/**
 * The address shown in the frame. WeChat's own page gets the compact, light look and keeps its
 * redirect inside the frame; any other web address is used as given. An address of another
 * scheme (javascript:, data:) would run its own content in the page, so nothing is framed.
 */
export function prepareAuthUrl(authUrl: string, hostSuffix: string): string {
  let url: URL;
  try {
    url = new URL(authUrl);
  } catch {
    return authUrl;
  }
  if (!FRAMEABLE_PROTOCOLS.has(url.protocol)) return '';
  const suffix = hostSuffix.trim().toLowerCase();
  if (suffix === '' || !url.hostname.toLowerCase().endsWith(suffix)) return authUrl;
  url.searchParams.set('stylelite', '1');
  url.searchParams.set('color_scheme', 'light');
  url.searchParams.set('self_redirect', 'true');
  return url.toString();
}

/** The expiry in milliseconds: large numbers are milliseconds, small ones seconds, text a date. */
export function parseExpiry(value: unknown, now: number): number {
  const numeric = typeof value === 'number' ? value : typeof value === 'string' && /^\s*\d+(\.\d+)?\s*$/.test(value) ? Number(value) : NaN;
  if (Number.isFinite(numeric) && numeric > 0) return numeric > MILLISECOND_THRESHOLD ? numeric : numeric * 1000;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Date.parse(value);
    if (Number.isFinite(parsed)) return parsed;
  }
  return now + QR_DEFAULT_LIFETIME_MS;
}

export function secondsLeft(expiresAt: number, now: number): number {
  return Math.max(0, Math.ceil((expiresAt - now) / 1000));
}

/** "有效期 04:59". */
export function countdownText(seconds: number): string {
  const two = (value: number) => String(value).padStart(2, '0');
  return `有效期 ${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

export type SessionOutcome =
  | { kind: 'pending' }
  | { kind: 'expired' }
  | { kind: 'failed'; message: string }
  | { kind: 'success'; auth: AuthResponse };

/** What a polled session answer means for the dialog. */
export function interpretSessionAnswer(answer: WechatLoginSessionStatus | null | undefined): SessionOutcome {
  switch (answer?.status) {
    case 'expired':
      return { kind: 'expired' };
    case 'failed':
      return { kind: 'failed', message: answer.message || answer.msg || WECHAT_FAILURE_CODE };
    case 'success': {
      const auth = answer.auth ?? (answer.token && answer.user ? { token: answer.token, user: answer.user, is_new_user: answer.is_new_user } : undefined);
      return auth?.token && auth.user ? { kind: 'success', auth } : { kind: 'failed', message: MISSING_USER_TEXT };
    }
    default:
      return { kind: 'pending' };
  }
}

export type WechatStatus = 'loading' | 'waiting' | 'scanned' | 'failed' | 'expired';

/** The sign-in dialog's status line: title and text for the status. */
export function signInStatusTexts(status: WechatStatus, frameConfirmed: boolean, error: string): { title: string; text: string } {
  if (frameConfirmed && status === 'waiting') return { title: '登录成功', text: '正在进入 Quorvel' };
  switch (status) {
    case 'loading':
      return { title: '正在生成二维码', text: '正在连接微信登录服务' };
    case 'scanned':
      return { title: '授权成功', text: '正在完成登录' };
    case 'failed':
      return { title: '授权失败', text: error || '请重新发起微信登录' };
    case 'expired':
      return { title: '二维码已过期', text: '请重新获取二维码后扫码' };
    default:
      return { title: '等待扫码', text: '请使用微信扫描二维码' };
  }
}
