// A WeChat QR login: creates a login session, counts its lifetime down, polls it every 1500 ms
// and ends in success, failure, expiry or the user's cancel.
import { computed, ref } from 'vue';
import type { AuthResponse } from '../foundation/account-api';
import type { AnalyticsContext } from '../foundation/analytics/analytics-client';
import { reportAuthFailed, reportAuthMethodClick, reportWechatLoginQrShow } from '../foundation/analytics/analytics-events';
import { authService } from '../foundation/auth-service';
import { deploymentSettings } from '../foundation/deployment-settings';
import { errorDisplayText, serviceErrorText } from '../foundation/service-errors';
import { toast } from '../foundation/toast';
import {
  QR_COUNTDOWN_TICK_MS,
  QR_POLL_INTERVAL_MS,
  WECHAT_FAILURE_CODE,
  countdownText,
  interpretSessionAnswer,
  parseExpiry,
  prepareAuthUrl,
  secondsLeft as secondsUntil,
  type WechatStatus,
} from './wechat-login';

const SCENE = 'login_register';

export interface WechatLoginHooks {
  /** False (after telling the user) when the agreement is not accepted. */
  agreementAccepted: () => boolean;
  analyticsContext: () => AnalyticsContext;
  /** The session store already holds the answer; the view decides where to go. */
  signedIn: (auth: AuthResponse) => void;
  log: (message: string) => void;
}

export function useWechatLogin(hooks: WechatLoginHooks) {
  const open = ref(false);
  const status = ref<WechatStatus>('loading');
  const authUrl = ref('');
  const frameLoadCount = ref(0);
  const frameConfirmed = ref(false);
  const sessionState = ref('');
  const expiresAt = ref(0);
  const secondsLeft = ref(0);
  const error = ref('');
  let pollTimer: ReturnType<typeof setInterval> | undefined;
  let countdownTimer: ReturnType<typeof setInterval> | undefined;
  // The attempt whose poll is in flight: one request at a time, but a hung request of a cancelled
  // attempt must not hold up the polls of the next one.
  let pollingAttempt: number | null = null;
  // Answers that arrive after a cancel or a retry belong to an older attempt and are dropped.
  let attempt = 0;

  const countdown = computed(() => countdownText(secondsLeft.value));
  const showCountdown = computed(() => status.value === 'waiting' && !frameConfirmed.value);

  function stopTimers(): void {
    if (pollTimer !== undefined) clearInterval(pollTimer);
    if (countdownTimer !== undefined) clearInterval(countdownTimer);
    pollTimer = undefined;
    countdownTimer = undefined;
  }

  function resetState(): void {
    status.value = 'loading';
    authUrl.value = '';
    frameLoadCount.value = 0;
    frameConfirmed.value = false;
    sessionState.value = '';
    expiresAt.value = 0;
    secondsLeft.value = 0;
    error.value = '';
  }

  function expire(): void {
    stopTimers();
    status.value = 'expired';
    hooks.log('wechat:expired');
  }

  function fail(message: string): void {
    stopTimers();
    status.value = 'failed';
    error.value = serviceErrorText(message);
    reportAuthFailed(hooks.analyticsContext(), { method: 'wechat', scene: SCENE, errorMessage: error.value });
    hooks.log('wechat:failed');
  }

  function tick(): void {
    secondsLeft.value = secondsUntil(expiresAt.value, Date.now());
    if (secondsLeft.value === 0 && status.value === 'waiting') expire();
  }

  async function poll(): Promise<void> {
    if (status.value !== 'waiting' || !sessionState.value || pollingAttempt === attempt) return;
    if (Date.now() >= expiresAt.value) {
      expire();
      return;
    }
    const current = attempt;
    pollingAttempt = current;
    try {
      const answer = await authService.getWechatLoginSession(sessionState.value);
      if (current !== attempt || status.value !== 'waiting') return;
      const outcome = interpretSessionAnswer(answer);
      if (outcome.kind === 'expired') expire();
      else if (outcome.kind === 'failed') fail(outcome.message);
      else if (outcome.kind === 'success') {
        authService.applyWechatLoginResponse(outcome.auth);
        stopTimers();
        status.value = 'scanned';
        hooks.log('wechat:success');
        hooks.signedIn(outcome.auth);
      }
    } catch (failure) {
      if (current === attempt && status.value === 'waiting') fail(errorDisplayText(failure, WECHAT_FAILURE_CODE));
    } finally {
      if (pollingAttempt === current) pollingAttempt = null;
    }
  }

  async function start(): Promise<void> {
    reportAuthMethodClick(hooks.analyticsContext(), { method: 'wechat', scene: SCENE });
    if (!hooks.agreementAccepted()) return;
    stopTimers();
    resetState();
    open.value = true;
    const current = ++attempt;
    hooks.log('wechat:start');
    try {
      const session = await authService.createWechatLoginSession();
      if (current !== attempt) return;
      authUrl.value = prepareAuthUrl(String(session.auth_url ?? ''), deploymentSettings().wechatQrHost);
      expiresAt.value = parseExpiry(session.expires_at, Date.now());
      sessionState.value = String(session.state ?? '');
      reportWechatLoginQrShow(hooks.analyticsContext(), { state: sessionState.value, expiresAt: expiresAt.value });
    } catch (failure) {
      if (current === attempt) fail(errorDisplayText(failure, WECHAT_FAILURE_CODE));
      return;
    }
    status.value = 'waiting';
    tick();
    if (status.value !== 'waiting') return;
    countdownTimer = setInterval(tick, QR_COUNTDOWN_TICK_MS);
    pollTimer = setInterval(() => void poll(), QR_POLL_INTERVAL_MS);
    void poll();
  }

  /** Each load of the authorisation page while waiting; the second one means it was scanned. */
  function frameLoaded(): void {
    if (status.value !== 'waiting') return;
    frameLoadCount.value += 1;
    if (frameLoadCount.value >= 2) frameConfirmed.value = true;
  }

  /** Closes the dialog after a success: nothing to cancel. */
  function finish(): void {
    attempt += 1;
    stopTimers();
    open.value = false;
  }

  function cancel(): void {
    finish();
    toast.show('已取消微信授权');
    hooks.log('wechat:cancel');
  }

  /** Stops everything, e.g. when the view goes away or the user goes back to the sign-in form. */
  function reset(): void {
    finish();
    resetState();
  }

  return {
    open,
    status,
    authUrl,
    frameLoadCount,
    frameConfirmed,
    sessionState,
    expiresAt,
    secondsLeft,
    error,
    countdown,
    showCountdown,
    start,
    retry: start,
    poll,
    frameLoaded,
    finish,
    cancel,
    reset,
  };
}
