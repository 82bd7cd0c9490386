// The short texts under the sign-in fields and the labels of the sign-in buttons.
import { CODE_LENGTH, isValidPhone, maskPhone } from './phone-number';

export type HintTone = 'error' | 'success' | 'neutral';

export interface PhoneHintInput {
  digits: string;
  phoneError: string;
  agreementAccepted: boolean;
  codeSent: boolean;
  bindingMode: boolean;
}

export function phoneHint(input: PhoneHintInput): { text: string; tone: HintTone } {
  const valid = isValidPhone(input.digits);
  const tone: HintTone = input.phoneError ? 'error' : valid && input.agreementAccepted ? 'success' : 'neutral';
  return { text: phoneHintText(input, valid), tone };
}

function phoneHintText(input: PhoneHintInput, valid: boolean): string {
  if (input.phoneError) return input.phoneError;
  if (input.digits === '') return '';
  if (!valid) return '请输入 11 位有效手机号';
  if (!input.agreementAccepted) return '请先勾选用户协议和隐私政策';
  const sentTo = `验证码已发送至 ${maskPhone(input.digits)}`;
  if (input.bindingMode) return input.codeSent ? `${sentTo}，验证后即可完成微信绑定` : '手机号格式正确，可获取验证码完成绑定';
  return input.codeSent ? sentTo : '手机号格式正确，可获取验证码';
}

export function codeHint(code: string, codeError: string): string {
  if (codeError) return codeError;
  return code.length > 0 ? `已输入 ${code.length}/${CODE_LENGTH} 位` : '';
}

export function sendButtonLabel(state: { sending: boolean; cooldown: number; codeSent: boolean }): string {
  if (state.sending) return '发送中...';
  if (state.cooldown > 0) return `${state.cooldown}s`;
  return state.codeSent ? '重发' : '获取验证码';
}

export function submitButtonLabel(state: { submitting: boolean; bindingMode: boolean }): string {
  if (state.submitting) return '提交中...';
  return state.bindingMode ? '完成绑定并进入 Quorvel' : '登录 / 注册';
}
