import { describe, expect, test } from 'vitest';
import { defaultRepeatRule, type RepeatRule } from '../repeat-rule';
import {
  clampYearDay,
  finishWorkingRule,
  monthDateNote,
  openWorkingRule,
  repeatSections,
  toggleWeekday,
  typedNumber,
  yearDayMax,
  yearDayNote,
} from './custom-repeat';

const NOW = new Date(2026, 2, 18);
const rule = (fields: Partial<RepeatRule> = {}): RepeatRule => ({ ...defaultRepeatRule(NOW), ...fields });

describe('opening the working rule', () => {
  test.each([
    ['monthly forces month', 'monthly', rule({ unit: 'week' }), { unit: 'month' }],
    ['yearly forces year', 'yearly', rule({ unit: 'day' }), { unit: 'year' }],
    ['custom keeps its unit', 'custom', rule({ unit: 'week', weekdays: ['2', '4'] }), { unit: 'week', weekdays: ['2', '4'] }],
    ['no rule: the defaults', 'custom', null, { unit: 'day', interval: 1, weekdays: ['1'], endMode: 'never', endCount: 10 }],
    ['empty weekdays become Monday', 'custom', rule({ unit: 'week', weekdays: [] }), { weekdays: ['1'] }],
  ] as const)('%s', (_case, kind, given, expected) => {
    expect(openWorkingRule(kind, given, NOW)).toMatchObject(expected);
  });

  test('the given rule is copied, not shared', () => {
    const given = rule({ weekdays: ['3'] });
    openWorkingRule('custom', given, NOW).weekdays.push('5');
    expect(given.weekdays).toEqual(['3']);
  });
});

describe('sections', () => {
  test.each([
    ['custom', 'day', { interval: true, weekdays: false, monthly: false, yearly: false }],
    ['custom', 'week', { interval: true, weekdays: true, monthly: false, yearly: false }],
    ['custom', 'month', { interval: true, weekdays: false, monthly: true, yearly: false }],
    ['custom', 'year', { interval: true, weekdays: false, monthly: false, yearly: true }],
    ['monthly', 'month', { interval: false, weekdays: false, monthly: true, yearly: false }],
    ['yearly', 'year', { interval: false, weekdays: false, monthly: false, yearly: true }],
  ] as const)('%s by %s', (kind, unit, expected) => {
    expect(repeatSections(kind, unit)).toEqual(expected);
  });
});

describe('choices', () => {
  test.each([
    [['1', '3'], '3', ['1']],
    [['1'], '1', ['1']],
    [['3'], '3', ['1']],
    [['1'], '0', ['0', '1']],
  ])('weekdays %j toggling %s give %j', (weekdays, day, expected) => {
    expect(toggleWeekday(weekdays, day)).toEqual(expected);
  });

  test.each([
    ['5', 1, 999, 5],
    ['0', 1, 999, 1],
    ['1200', 1, 999, 999],
    ['2.6', 1, 999, 3],
    ['', 1, 999, 1],
    ['abc', 1, 31, 1],
    [' 40 ', 1, 31, 31],
  ])('typed %j within %i..%i is %i', (text, min, max, expected) => {
    expect(typedNumber(text, min, max)).toBe(expected);
  });

  test.each([
    [28, ''],
    [29, '提醒：2月只有闰年才有29日，其他年份将跳过这次循环。'],
    [30, '提醒：2月没有30日，该月将跳过这次循环。'],
    [31, '提醒：2月、4月、6月、9月和11月没有31日，这些月份将跳过这次循环。'],
    [31.2, '提醒：2月、4月、6月、9月和11月没有31日，这些月份将跳过这次循环。'],
    [45, '提醒：2月、4月、6月、9月和11月没有31日，这些月份将跳过这次循环。'],
  ])('day %s notes %j', (dayOfMonth, note) => {
    expect(monthDateNote(dayOfMonth)).toBe(note);
  });

  test.each([
    [2, 29],
    [4, 30],
    [6, 30],
    [9, 30],
    [11, 30],
    [1, 31],
    [12, 31],
  ])('month %i has at most %i days', (month, max) => {
    expect(yearDayMax(month)).toBe(max);
  });

  test('February 30 becomes 29, which notes the leap years', () => {
    const clamped = clampYearDay(rule({ yearMonth: 2, yearDate: 30 }));
    expect([clamped.yearMonth, clamped.yearDate]).toEqual([2, 29]);
    expect(yearDayNote(clamped)).toBe('提示：2月29日只会在闰年执行。');
    expect(yearDayNote({ yearMonth: 3, yearDate: 29 })).toBe('');
  });
});

describe('saving', () => {
  test('clamps the yearly day, forces the unit and copies the weekdays', () => {
    const working = rule({ unit: 'day', yearMonth: 4, yearDate: 31, weekdays: ['2'], interval: 0, endCount: 5000 });
    const saved = finishWorkingRule('yearly', working);
    expect(saved).toMatchObject({ unit: 'year', yearMonth: 4, yearDate: 30, interval: 1, endCount: 999 });
    expect(saved.weekdays).not.toBe(working.weekdays);
  });
});
