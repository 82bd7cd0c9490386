import { describe, expect, it } from 'vitest';
import { codeDigits, formatPhone, isValidPhone, maskPhone, phoneDigits } from './phone-number';
import { codeHint, phoneHint, sendButtonLabel, submitButtonLabel } from './sign-in-hints';

describe('phone numbers and codes', () => {
  it.each([
    ['139 1234 5678', '13912345678', '139 1234 5678', true],
    ['13912345678999', '13912345678', '139 1234 5678', true],
    ['1391', '1391', '139 1', false],
    ['+86-139', '86139', '861 39', false],
    ['12912345678', '12912345678', '129 1234 5678', false],
    ['abc', '', '', false],
  ])('%s keeps %s, shows %s, valid %s', (typed, digits, shown, valid) => {
    expect(phoneDigits(typed)).toBe(digits);
    expect(formatPhone(digits)).toBe(shown);
    expect(isValidPhone(digits)).toBe(valid);
  });

  it('masks the middle of a phone and keeps six code digits', () => {
    expect(maskPhone('13912345678')).toBe('139****5678');
    expect(codeDigits('12-34 56')).toBe('123456');
    expect(codeDigits('12345678')).toBe('123456');
  });
});

describe('texts under the fields and on the buttons', () => {
  const base = { digits: '13912345678', phoneError: '', agreementAccepted: true, codeSent: false, bindingMode: false };
  it.each([
    [{ phoneError: '请输入正确的手机号', digits: '129' }, '请输入正确的手机号', 'error'],
    [{ digits: '' }, '', 'neutral'],
    [{ digits: '139' }, '请输入 11 位有效手机号', 'neutral'],
    [{ agreementAccepted: false }, '请先勾选用户协议和隐私政策', 'neutral'],
    [{}, '手机号格式正确，可获取验证码', 'success'],
    [{ codeSent: true }, '验证码已发送至 139****5678', 'success'],
    [{ bindingMode: true }, '手机号格式正确，可获取验证码完成绑定', 'success'],
    [{ bindingMode: true, codeSent: true }, '验证码已发送至 139****5678，验证后即可完成微信绑定', 'success'],
  ])('%# phone hint %s', (change, text, tone) => {
    expect(phoneHint({ ...base, ...change })).toEqual({ text, tone });
  });

  it('code hint, send and submit labels', () => {
    expect(codeHint('', '')).toBe('');
    expect(codeHint('123', '')).toBe('已输入 3/6 位');
    expect(codeHint('', '验证码错误，请重新输入')).toBe('验证码错误，请重新输入');
    expect(sendButtonLabel({ sending: true, cooldown: 0, codeSent: false })).toBe('发送中...');
    expect(sendButtonLabel({ sending: false, cooldown: 42, codeSent: true })).toBe('42s');
    expect(sendButtonLabel({ sending: false, cooldown: 0, codeSent: true })).toBe('重发');
    expect(sendButtonLabel({ sending: false, cooldown: 0, codeSent: false })).toBe('获取验证码');
    expect(submitButtonLabel({ submitting: true, bindingMode: true })).toBe('提交中...');
    expect(submitButtonLabel({ submitting: false, bindingMode: true })).toBe('完成绑定并进入 Quorvel');
    expect(submitButtonLabel({ submitting: false, bindingMode: false })).toBe('登录 / 注册');
  });
});
