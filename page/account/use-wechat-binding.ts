// The WeChat login binding of the security section: a QR session polled until WeChat's answer
// arrives, with its countdown and the guard for a frame that returned without a result.
import { computed, onScopeDispose, ref } from 'vue';
import { deploymentSettings } from '../foundation/deployment-settings';
import { errorDisplayText, serviceErrorText } from '../foundation/service-errors';
import { toast } from '../foundation/toast';
import * as api from '../settings/settings-api';
import type { WechatBindingPoll } from '../settings/settings-api';
import { isSignedOutError, signOutLocally } from '../settings/settings-store';
import { QR_POLL_INTERVAL_MS, parseExpiry, prepareAuthUrl, secondsLeft } from './wechat-login';

export const BINDING_RETURN_GUARD_MS = 10_000;
export const BINDING_SUCCESS_CLOSE_MS = 650;
export const BINDING_TAKEN_TEXT = '该微信可能已绑定其他账号，请换一个微信或先解绑后再试';
const ALREADY_BOUND_CODES = ['WECHAT_BOUND_TO_ANOTHER_USER', 'WECHAT_ALREADY_BOUND'];

export type BindingStatus = 'loading' | 'pending' | 'success' | 'expired' | 'failed';

export interface WechatBindingDeps {
  createSession: typeof api.createWechatBindingSession;
  pollSession: typeof api.getWechatBindingSession;
  /** Reloads the account's binding state; `linked` marks it linked after a success. */
  reloadBinding: (linked?: boolean) => Promise<void>;
  now: () => number;
}

/** The code text of a failed poll: "CODE: detail", else the message, else the session code. */
export function bindingFailureText(answer: WechatBindingPoll): string {
  if (answer.error_code) return answer.error_msg ? `${answer.error_code}: ${answer.error_msg}` : answer.error_code;
  return answer.message || answer.msg || 'WECHAT_BINDING_SESSION_INVALID';
}

export function useWechatBinding(deps: WechatBindingDeps) {
  const open = ref(false);
  const status = ref<BindingStatus>('loading');
  const authUrl = ref('');
  const state = ref('');
  const expiresAt = ref(0);
  const seconds = ref(0);
  const frameLoads = ref(0);
  const returned = ref(false);
  const error = ref('');
  let timers: ReturnType<typeof setTimeout>[] = [];
  let intervals: ReturnType<typeof setInterval>[] = [];
  let generation = 0;

  function stopTimers(): void {
    for (const timer of timers) clearTimeout(timer);
    for (const interval of intervals) clearInterval(interval);
    timers = [];
    intervals = [];
  }

  function finish(next: BindingStatus, text = ''): void {
    status.value = next;
    error.value = text;
    stopTimers();
  }

  async function start(): Promise<void> {
    stopTimers();
    const current = ++generation;
    open.value = true;
    status.value = 'loading';
    authUrl.value = '';
    state.value = '';
    frameLoads.value = 0;
    returned.value = false;
    error.value = '';
    try {
      const session = await deps.createSession();
      if (current !== generation) return;
      authUrl.value = prepareAuthUrl(session.auth_url, deploymentSettings().wechatQrHost);
      state.value = session.state;
      expiresAt.value = parseExpiry(session.expires_at, deps.now());
      seconds.value = secondsLeft(expiresAt.value, deps.now());
      status.value = 'pending';
      intervals.push(setInterval(tick, 1000), setInterval(() => void poll(), QR_POLL_INTERVAL_MS));
      void poll();
    } catch (failure) {
      if (current !== generation) return;
      if (isSignedOutError(failure)) {
        close();
        signOutLocally();
        return;
      }
      finish('failed', errorDisplayText(failure, '微信绑定失败，请重试'));
    }
  }

  function tick(): void {
    seconds.value = secondsLeft(expiresAt.value, deps.now());
    if (seconds.value === 0 && status.value === 'pending') finish('expired');
  }

  async function poll(): Promise<void> {
    if (status.value !== 'pending' || !state.value) return;
    const current = generation;
    let answer: WechatBindingPoll;
    try {
      answer = await deps.pollSession(state.value);
    } catch (failure) {
      if (current !== generation || status.value !== 'pending') return;
      if (isSignedOutError(failure)) {
        close();
        signOutLocally();
        return;
      }
      finish('failed', errorDisplayText(failure, '微信绑定失败，请重试'));
      return;
    }
    if (current !== generation || status.value !== 'pending') return;
    if (answer.status === 'expired') finish('expired');
    else if (answer.status === 'success') succeed();
    else if (answer.status === 'failed') fail(bindingFailureText(answer));
  }

  function succeed(): void {
    finish('success');
    toast.success('微信绑定成功');
    void deps.reloadBinding(true);
    timers.push(setTimeout(close, BINDING_SUCCESS_CLOSE_MS));
  }

  function fail(code: string): void {
    if (ALREADY_BOUND_CODES.some((known) => code.startsWith(known))) {
      toast.warning(serviceErrorText(code));
      close();
      void deps.reloadBinding();
      return;
    }
    finish('failed', serviceErrorText(code));
  }

  /** Every load of the frame: from the second on, WeChat has sent the person back. */
  function onFrameLoad(): void {
    if (status.value !== 'pending') return;
    frameLoads.value += 1;
    if (frameLoads.value < 2 || returned.value) return;
    returned.value = true;
    void poll();
    timers.push(
      setTimeout(() => {
        if (status.value !== 'pending') return;
        toast.warning(BINDING_TAKEN_TEXT);
        finish('failed', BINDING_TAKEN_TEXT);
        close();
        void deps.reloadBinding();
      }, BINDING_RETURN_GUARD_MS),
    );
  }

  function close(): void {
    generation += 1;
    stopTimers();
    open.value = false;
  }

  const statusText = computed(() => {
    switch (status.value) {
      case 'loading':
        return '正在生成微信绑定二维码';
      case 'pending':
        return returned.value ? '微信授权已返回，正在确认绑定结果' : '请使用微信扫码完成绑定';
      case 'success':
        return '微信绑定成功';
      case 'expired':
        return '二维码已过期，请重新获取';
      default:
        return error.value || '微信绑定失败，请重试';
    }
  });

  const countdownText = computed(() => {
    if (status.value !== 'pending' || returned.value) return '';
    const two = (value: number) => String(value).padStart(2, '0');
    return `二维码有效期 ${two(Math.floor(seconds.value / 60))}:${two(seconds.value % 60)}`;
  });

  /** The dialog's own status words. */
  const dialogStatus = computed(() => (status.value === 'pending' ? 'waiting' : status.value));

  onScopeDispose(close);

  return { open, status, authUrl, returned, error, statusText, countdownText, dialogStatus, start, close, onFrameLoad };
}
