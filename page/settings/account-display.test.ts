import { describe, expect, it } from 'vitest';
import { avatarInitial, displayName, maskedPhone, shortAccountId } from './account-display';

describe('account display', () => {
  it.each([
    ['settings nickname first', ['小周', '周', '13812345678'], '小周'],
    ['then the account nickname', [' ', 'zhou', '13812345678'], 'zhou'],
    ['then 用户 and the last four digits', ['', '', '13812345678'], '用户5678'],
  ] as const)('name: %s', (_name, [own, account, phone], expected) => {
    expect(displayName(own, account, phone)).toBe(expected);
  });

  it.each([
    ['zhou', 'Z'],
    ['小周', '小'],
    ['', 'A'],
  ])('initial of %j is %s', (name, expected) => {
    expect(avatarInitial(name)).toBe(expected);
  });

  it('short id is the last six characters upper-cased', () => {
    expect(shortAccountId('0f5e-4c1a-9b7e3fa1c2d')).toBe('FA1C2D');
  });

  it.each([
    ['13812345678', '138****5678'],
    ['12345', '12345'],
    ['', '未绑定手机号'],
    [null, '未绑定手机号'],
  ])('masked %j is %s', (phone, expected) => {
    expect(maskedPhone(phone)).toBe(expected);
  });
});
