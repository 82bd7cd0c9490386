// The phone path of the sign-in view: the fields, sending a code with its cooldown, and signing
// in (or binding the phone of a WeChat account) with the code.
import { computed, ref } from 'vue';
import type { AnalyticsContext } from '../foundation/analytics/analytics-client';
import {
  reportAuthFailed,
  reportAuthMethodClick,
  reportSmsCodeRequest,
  reportSmsCodeSendResult,
  reportSmsCodeSubmit,
} from '../foundation/analytics/analytics-events';
import { authService } from '../foundation/auth-service';
import { useAuthStore } from '../foundation/auth-store';
import { errorDisplayText } from '../foundation/service-errors';
import { toast } from '../foundation/toast';
import { CODE_LENGTH, codeDigits, formatPhone, isValidPhone, phoneDigits } from './phone-number';

export const DEFAULT_CODE_COOLDOWN_SECONDS = 60;
export const ERROR_TOAST_MS = 3200;
export const AGREEMENT_WARNING = '请先阅读并同意《用户协议》和《隐私政策》';
const INVALID_PHONE_TEXT = '请输入正确的手机号';

export interface PhoneSignInHooks {
  focusCode: () => void;
  /** Goes where the user was heading before the sign-in. */
  enter: () => Promise<unknown>;
  log: (message: string) => void;
}

export function usePhoneSignIn(hooks: PhoneSignInHooks) {
  const auth = useAuthStore();
  const phone = ref('');
  const agreementAccepted = ref(false);
  const phoneError = ref('');
  const code = ref('');
  const codeError = ref('');
  const cooldown = ref(0);
  const codeSentAt = ref(0);
  const sending = ref(false);
  const submitting = ref(false);
  let cooldownTimer: ReturnType<typeof setInterval> | undefined;
  let disposed = false;

  const digits = computed(() => phoneDigits(phone.value));
  const validPhone = computed(() => isValidPhone(digits.value));
  const bindingMode = computed(() => auth.requiresPhoneBinding);
  const scene = computed(() => (bindingMode.value ? 'change_phone' : 'login_register'));
  const codeSent = computed(() => codeSentAt.value > 0);
  const canSend = computed(() => validPhone.value && agreementAccepted.value && !sending.value && cooldown.value === 0);
  const canSubmit = computed(
    () => agreementAccepted.value && codeSent.value && code.value.length === CODE_LENGTH && !submitting.value,
  );

  const analyticsContext = (): AnalyticsContext => ({ token: auth.token, userId: auth.userId });

  function stopCooldown(): void {
    if (cooldownTimer !== undefined) clearInterval(cooldownTimer);
    cooldownTimer = undefined;
    cooldown.value = 0;
  }

  function startCooldown(seconds: number): void {
    stopCooldown();
    cooldown.value = seconds;
    cooldownTimer = setInterval(() => {
      cooldown.value = Math.max(0, cooldown.value - 1);
      if (cooldown.value === 0) stopCooldown();
    }, 1000);
  }

  function forgetCode(): void {
    stopCooldown();
    codeSentAt.value = 0;
    code.value = '';
    codeError.value = '';
  }

  /** Takes typed text: digits only, grouped; a different number forgets a code sent to the old one. */
  function inputPhone(text: string): string {
    const next = phoneDigits(text);
    if (next !== digits.value && codeSent.value) forgetCode();
    phone.value = formatPhone(next);
    if (phoneError.value && isValidPhone(next)) phoneError.value = '';
    return phone.value;
  }

  function inputCode(text: string): string {
    code.value = codeDigits(text);
    return code.value;
  }

  /** Checks what both actions need; false after telling the user what is missing. */
  function checkAgreementAndPhone(): boolean {
    if (!agreementAccepted.value) {
      toast.warning(AGREEMENT_WARNING);
      return false;
    }
    if (!validPhone.value) {
      phoneError.value = INVALID_PHONE_TEXT;
      return false;
    }
    return true;
  }

  async function sendCode(): Promise<void> {
    hooks.log('send-code:start');
    if (!checkAgreementAndPhone() || sending.value || cooldown.value > 0) return;
    const currentScene = scene.value;
    const sentTo = digits.value;
    reportAuthMethodClick(analyticsContext(), { method: 'sms_code', scene: currentScene });
    reportSmsCodeRequest(analyticsContext(), { scene: currentScene, hasPhone: digits.value !== '' });
    sending.value = true;
    try {
      const answer = await authService.sendPhoneVerificationCode(digits.value, currentScene);
      const given = Number(answer?.cooldown_seconds);
      const seconds = Number.isFinite(given) && given > 0 ? Math.ceil(given) : DEFAULT_CODE_COOLDOWN_SECONDS;
      toast.success('验证码已发送');
      reportSmsCodeSendResult(analyticsContext(), { result: 'success', scene: currentScene, cooldownSeconds: seconds });
      hooks.log('send-code:success');
      // The code went to the number as it was when sent: if the field changed meanwhile it is
      // forgotten, as after any later change; after the view left nothing is started.
      if (disposed || digits.value !== sentTo) return;
      startCooldown(seconds);
      codeSentAt.value = Date.now();
      code.value = '';
      codeError.value = '';
      hooks.focusCode();
    } catch (error) {
      const text = errorDisplayText(error, '发送验证码失败');
      toast.error(text, ERROR_TOAST_MS);
      reportSmsCodeSendResult(analyticsContext(), { result: 'fail', scene: currentScene, errorMessage: text });
      hooks.log('send-code:error');
    } finally {
      sending.value = false;
    }
  }

  async function submit(): Promise<void> {
    hooks.log('submit:start');
    if (!checkAgreementAndPhone() || submitting.value) return;
    if (!codeSent.value) {
      toast.warning('请先获取验证码');
      return;
    }
    if (code.value.length !== CODE_LENGTH) return;
    const binding = bindingMode.value;
    const currentScene = scene.value;
    const method = binding ? 'wechat' : 'sms_code';
    reportSmsCodeSubmit(analyticsContext(), { scene: currentScene, method });
    submitting.value = true;
    codeError.value = '';
    try {
      if (binding) {
        await authService.bindWechatPhone(digits.value, code.value);
        toast.success('手机号绑定成功');
        auth.setRequiresPhoneBinding(false);
      } else {
        await authService.loginByCode(digits.value, code.value);
        toast.success('登录成功');
      }
      hooks.log('submit:success');
      await hooks.enter();
    } catch (error) {
      const text = errorDisplayText(error, '登录失败');
      reportAuthFailed(analyticsContext(), { method, scene: currentScene, errorMessage: text });
      codeError.value = text;
      toast.error(text, ERROR_TOAST_MS);
      code.value = '';
      hooks.log('submit:error');
      hooks.focusCode();
    } finally {
      submitting.value = false;
    }
  }

  /** The view is gone: stops the cooldown, and answers still on their way start nothing new. */
  function dispose(): void {
    disposed = true;
    stopCooldown();
  }

  /** Empties every field and stops the cooldown. */
  function reset(): void {
    forgetCode();
    phone.value = '';
    phoneError.value = '';
    sending.value = false;
    submitting.value = false;
  }

  return {
    phone,
    digits,
    agreementAccepted,
    phoneError,
    code,
    codeError,
    cooldown,
    codeSentAt,
    codeSent,
    sending,
    submitting,
    validPhone,
    bindingMode,
    scene,
    canSend,
    canSubmit,
    inputPhone,
    inputCode,
    checkAgreementAndPhone,
    sendCode,
    submit,
    reset,
    dispose,
  };
}
