import { describe, expect, it } from 'vitest';
import { completeSchedule } from './schedule-rule';
import { holidayAdjustedFromService, repeatFromService, repeatRuleForDate, repeatRuleOnTypeChange, repeatRuleToService, repeatSummary, type RepeatRule } from './repeat-rule';
import { reminderFromService, reminderToService, reminderTypeForLeadMinutes } from './reminder-option';
import { isRepeatType, isServiceId, makeLocalId, normalizeReminderType, reminderLabel, repeatLabel } from './task-vocabulary';

const local = (year: number, month: number, day: number, hour = 0, minute = 0) =>
  Math.floor(new Date(year, month - 1, day, hour, minute).getTime() / 1000);

describe('ids and vocabularies', () => {
  it('makes local ids with a prefix and eight base-36 characters', () => {
    expect(makeLocalId('pending')).toMatch(/^pending_[0-9a-z]{8}$/);
  });
  it.each([
    ['0f8fad5b-d9cb-469f-a165-70867728950e', true],
    ['0F8FAD5B-D9CB-069F-B165-70867728950E', true],
    ['0f8fad5b-d9cb-469f-c165-70867728950e', false],
    ['pending_abcd1234', false],
    ['0f8fad5bd9cb469fa16570867728950e', false],
  ])('%s is a service id: %s', (value, expected) => expect(isServiceId(value)).toBe(expected));
  it('normalises unknown reminder and repeat values', () => {
    expect(normalizeReminderType('2hours')).toBe('due');
    expect(reminderLabel('x')).toBe('到期提醒');
    expect(repeatLabel('fortnightly')).toBe('单次');
  });
  it('does not take the names of inherited object methods for words', () => {
    expect(normalizeReminderType('constructor')).toBe('due');
    expect(reminderLabel('toString')).toBe('到期提醒');
    expect(repeatLabel('constructor')).toBe('单次');
    expect(isRepeatType('hasOwnProperty')).toBe(false);
    expect(reminderToService('constructor' as never, null, 1000)).toBeNull();
    const read = repeatFromService({ repeat_type: 'custom', repeat_rule: { unit: 'month', month_mode: 'weekday', month_ordinal: 'constructor', month_weekday: 'toString' } });
    expect(read.repeatRule).toMatchObject({ monthOrdinal: '1' });
    expect(repeatSummary(read.repeatType, read.repeatRule)).toBe('每 1 月，第1个周一');
    expect(repeatSummary('custom', rule({ unit: 'week', weekdays: ['valueOf', '2'] }))).toBe('每 1 周，周二');
    expect(repeatSummary('custom', rule({ unit: 'toString' as never }))).toBe('每 1 天');
  });
});

describe('schedule rule', () => {
  it.each([
    ['both present and ordered', 1000, 5000, { startAt: 1000, dueAt: 5000 }],
    ['due at or before start is replaced', 1000, 500, { startAt: 1000, dueAt: 4600 }],
    ['only start', local(2027, 3, 12, 10), null, { startAt: local(2027, 3, 12, 10), dueAt: local(2027, 3, 12, 11) }],
    ['only due after 09:00', null, local(2027, 3, 12, 10), { startAt: local(2027, 3, 12, 9), dueAt: local(2027, 3, 12, 10) }],
    ['only due before 09:00', null, local(2027, 3, 12, 8, 30), { startAt: local(2027, 3, 12, 7, 30), dueAt: local(2027, 3, 12, 8, 30) }],
  ])('%s', (_name, start, due, expected) => expect(completeSchedule(start, due)).toEqual(expected));
  it('neither: 09:00 to 18:00 of the reference day; fractions and non-positive values do not count', () => {
    expect(completeSchedule(0, -5, local(2027, 3, 12, 20) + 0.7)).toEqual({
      startAt: local(2027, 3, 12, 9),
      dueAt: local(2027, 3, 12, 18),
    });
  });
});

const rule = (fields: Partial<RepeatRule>): RepeatRule => ({ ...repeatRuleForDate(local(2027, 3, 15, 9), 'day'), ...fields });

describe('repeat summaries', () => {
  it.each([
    ['monthly', rule({ unit: 'month', monthDate: 15, endMode: 'count', endCount: 10 }), '每 1 月，15 日，重复 10 次'],
    ['custom', rule({ unit: 'week', weekdays: ['1', '3'] }), '每 1 周，周一、周三'],
    ['yearly', rule({ unit: 'year', yearMonth: 6, yearDate: 1, endMode: 'date', endDate: '2026-06-01' }), '每 1 年，6月1日，到 2026-06-01 结束'],
    ['custom', rule({ interval: 0, unit: 'week', weekdays: [] }), '每 1 周，周一'],
    ['custom', rule({ interval: 2, unit: 'week', weekdays: ['6', '0'] }), '每 2 周，周六、周日'],
    ['custom', rule({ unit: 'month', monthMode: 'weekday', monthOrdinal: 'last', monthWeekday: '5' }), '每 1 月，最后1个周五'],
    ['custom', rule({ unit: 'fortnight' as never }), '每 1 天'],
    ['daily', rule({}), '每天'],
    ['monthly', null, '每月'],
  ])('%s %j reads %s', (type, value, expected) => expect(repeatSummary(type, value)).toBe(expected));
});

describe('repeat rule changes', () => {
  it('takes the unit of the new type and keeps a matching or custom rule', () => {
    const weekly = rule({ unit: 'week', weekdays: ['2'] });
    expect(repeatRuleOnTypeChange(local(2027, 3, 15), 'custom', weekly)).toEqual(weekly);
    const monthly = repeatRuleOnTypeChange(local(2027, 3, 15), 'monthly', weekly);
    expect(monthly).toMatchObject({ unit: 'month', monthDate: 15, monthMode: 'date' });
    expect(repeatRuleOnTypeChange(local(2027, 3, 15), 'yearly', null)).toMatchObject({ unit: 'year', yearMonth: 3, yearDate: 15 });
  });
});

describe('repeat rule to the service', () => {
  const wednesday = local(2027, 3, 17, 9);
  const untilAt = Date.UTC(2026, 5, 1, 15, 59, 59) / 1000;
  it.each([
    ['yearly', null, { repeat_type: 'yearly', repeat_rule: { interval: 1, months: [3], month_days: [17], year_month: 3, year_day: 17, ends: { type: 'never' } } }],
    ['custom', rule({ unit: 'year', yearMonth: 14, yearDate: 40, interval: 2.4 }), { repeat_type: 'yearly', repeat_rule: { interval: 2, months: [12], month_days: [31], year_month: 12, year_day: 31, ends: { type: 'never' } } }],
    ['custom', rule({ unit: 'month', monthMode: 'weekday', monthOrdinal: '2', monthWeekday: '0', endMode: 'count', endCount: 0 }),
      { repeat_type: 'custom', repeat_rule: { interval: 1, unit: 'month', month_mode: 'weekday', month_ordinal: '2', month_weekday: 7, ends: { type: 'count', count: 1 } } }],
    ['custom', rule({ unit: 'month', monthMode: 'weekday', monthWeekday: '9' }),
      { repeat_type: 'custom', repeat_rule: { interval: 1, unit: 'month', month_mode: 'weekday', month_ordinal: '1', month_weekday: 1, ends: { type: 'never' } } }],
    ['monthly', rule({ unit: 'month', monthDate: 31, endMode: 'date', endDate: '2026-06-01' }), { repeat_type: 'monthly', repeat_rule: { interval: 1, month_days: [31], ends: { type: 'until', until_at: untilAt } } }],
    ['custom', rule({ unit: 'month', monthMode: 'date', monthDate: 15, interval: 3 }), { repeat_type: 'monthly', repeat_rule: { interval: 3, month_days: [15], ends: { type: 'never' } } }],
    ['monthly', rule({ unit: 'month', monthMode: 'weekday', monthOrdinal: 'last', monthWeekday: '5' }),
      { repeat_type: 'custom', repeat_rule: { interval: 1, unit: 'month', month_mode: 'weekday', month_ordinal: 'last', month_weekday: 5, ends: { type: 'never' } } }],
    ['workday', null, { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], holiday_adjusted: true, ends: { type: 'never' } } }],
    ['weekly', null, { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [3], ends: { type: 'never' } } }],
    ['daily', rule({ endMode: 'date', endDate: '2026-02-30' }), { repeat_type: 'daily', repeat_rule: { interval: 1, ends: { type: 'never' } } }],
  ] as const)('%s %j', (type, value, expected) => expect(repeatRuleToService(type, value, wednesday)).toEqual(expected));
  it.each([
    ['daily', rule({ unit: 'month', monthDate: 15, endMode: 'count', endCount: 4 }), { repeat_type: 'daily', repeat_rule: { interval: 1, ends: { type: 'never' } } }],
    ['daily', rule({ unit: 'year', yearMonth: 6, yearDate: 1 }), { repeat_type: 'daily', repeat_rule: { interval: 1, ends: { type: 'never' } } }],
    ['workday', rule({ unit: 'month', monthMode: 'weekday' }), { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], holiday_adjusted: true, ends: { type: 'never' } } }],
    ['weekly', rule({ unit: 'year' }), { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [3], ends: { type: 'never' } } }],
  ] as const)('a %s task ignores a rule left over from another type %j', (type, value, expected) =>
    expect(repeatRuleToService(type, value, wednesday)).toEqual(expected));
  it('a workday task follows the holiday schedule unless plain Monday to Friday is chosen', () => {
    expect(repeatRuleToService('workday', null, wednesday, { holidayAdjusted: false })).toEqual({
      repeat_type: 'weekly',
      repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], ends: { type: 'never' } },
    });
    expect(repeatFromService(repeatRuleToService('workday', null, wednesday))).toEqual({ repeatType: 'workday', repeatRule: null });
  });
  it('a Sunday start repeats weekly on 7; a single task sends no rule', () => {
    expect(repeatRuleToService('weekly', null, local(2027, 3, 21, 9))?.repeat_rule.weekdays).toEqual([7]);
    expect(repeatRuleToService('weekly', null, null)?.repeat_rule.weekdays).toEqual([1]);
    expect(repeatRuleToService('single', rule({}), wednesday)).toBeNull();
    expect(repeatRuleToService('hourly' as never, null, wednesday)).toBeNull();
    expect(repeatRuleToService('hourly' as never, rule({ unit: 'week' }), wednesday)).toBeNull();
  });
  it('an absent or blank day, month or weekday falls back to the start, not to 1 or Sunday', () => {
    expect(repeatRuleToService('monthly', rule({ unit: 'month', monthDate: null as never }), wednesday)?.repeat_rule.month_days).toEqual([17]);
    expect(repeatRuleToService('yearly', rule({ unit: 'year', yearMonth: '' as never, yearDate: undefined as never }), wednesday)?.repeat_rule)
      .toMatchObject({ months: [3], month_days: [17] });
    expect(repeatRuleToService('custom', rule({ unit: 'month', monthMode: 'weekday', monthWeekday: '' }), wednesday)?.repeat_rule.month_weekday).toBe(1);
    expect(repeatRuleToService('custom', rule({ unit: 'month', monthMode: 'weekday', monthWeekday: '6' }), wednesday)?.repeat_rule.month_weekday).toBe(6);
  });
  it('a custom rule in weeks goes with every page field and its ends', () => {
    const sent = repeatRuleToService('custom', rule({ unit: 'week', weekdays: ['1', '3'], endMode: 'count', endCount: 4 }), wednesday);
    expect(sent?.repeat_type).toBe('custom');
    expect(sent?.repeat_rule).toMatchObject({ unit: 'week', weekdays: ['1', '3'], monthMode: 'date', endCount: 4, ends: { type: 'count', count: 4 } });
  });
});

describe('repeat rule from the service', () => {
  it.each([
    [null, 'single'],
    [{ repeat_type: 'hourly', repeat_rule: {} }, 'single'],
    [{ repeat_type: 'weekly', repeat_rule: { weekdays: [1, 2, 3, 4, 5] } }, 'workday'],
    [{ repeat_type: 'weekly', repeat_rule: { weekdays: [1, 2, 3, 4] } }, 'weekly'],
    [{ repeat_type: 'daily', repeat_rule: { interval: 1 } }, 'daily'],
  ])('%j reads as %s without a rule', (value, type) => expect(repeatFromService(value)).toEqual({ repeatType: type, repeatRule: null }));
  // The choice "按法定节假日调整" of a 工作日 task, stored as holiday_adjusted on the weekly rule.
  it.each([
    ['holiday_adjusted on Monday to Friday', { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], holiday_adjusted: true } }, 'workday', true, '工作日'],
    ['plain Monday to Friday', { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5] } }, 'workday', false, '工作日'],
    ['weekdays given as text', { repeat_type: 'weekly', repeat_rule: { interval: '1', weekdays: ['1', '2', '3', '4', '5'] } }, 'workday', false, '工作日'],
    ['the service word with the field', { repeat_type: 'workday', repeat_rule: { holiday_adjusted: true } }, 'workday', true, '工作日'],
    ['the service word without it', { repeat_type: 'workday', repeat_rule: {} }, 'workday', false, '工作日'],
    ['Monday to Friday every other week', { repeat_type: 'weekly', repeat_rule: { interval: 2, weekdays: [1, 2, 3, 4, 5] } }, 'weekly', true, '每周'],
    ['Monday to Saturday', { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5, 6] } }, 'weekly', true, '每周'],
    ['a daily rule', { repeat_type: 'daily', repeat_rule: { interval: 1 } }, 'daily', true, '每天'],
  ] as const)('%s reads as %s, following the holidays: %s, shown as %s', (_name, value, type, adjusted, label) => {
    const { repeatType, repeatRule } = repeatFromService(value);
    expect([repeatType, holidayAdjustedFromService(value), repeatSummary(repeatType, repeatRule)]).toEqual([type, adjusted, label]);
  });
  it.each([true, false])('a 工作日 task following the holidays: %s reads back the same after the service', (adjusted) => {
    const sent = repeatRuleToService('workday', null, local(2027, 3, 17), { holidayAdjusted: adjusted });
    expect('holiday_adjusted' in sent!.repeat_rule).toBe(adjusted);
    expect([repeatFromService(sent).repeatType, holidayAdjustedFromService(sent)]).toEqual(['workday', adjusted]);
  });
  it('reads "custom" in years as yearly', () => {
    const read = repeatFromService({ repeat_type: 'custom', repeat_rule: { unit: 'year', months: [6], month_days: [1], interval: 3 } });
    expect(read.repeatType).toBe('yearly');
    expect(read.repeatRule).toMatchObject({ unit: 'year', interval: 3, yearMonth: 6, yearDate: 1, endMode: 'never', endDate: '2026-06-01' });
  });
  it('reads a monthly weekday rule with its end date and count', () => {
    const read = repeatFromService({
      repeat_type: 'custom',
      repeat_rule: { unit: 'month', month_mode: 'weekday', month_ordinal: 'last', month_weekday: 7, ends: { type: 'until', until_at: Date.UTC(2026, 5, 1, 15, 59, 59) / 1000 } },
    });
    expect(read.repeatRule).toMatchObject({ unit: 'month', monthMode: 'weekday', monthOrdinal: 'last', monthWeekday: '0', endMode: 'date', endDate: '2026-06-01' });
    const counted = repeatFromService({ repeat_type: 'monthly', repeat_rule: { month_days: [15], ends: { type: 'count', count: 10 } } });
    expect(counted.repeatRule).toMatchObject({ unit: 'month', monthDate: 15, yearDate: 15, endMode: 'count', endCount: 10, interval: 1, weekdays: ['1'] });
  });
  it('an end time past what a date can hold reads as the default end date instead of throwing', () => {
    const read = repeatFromService({ repeat_type: 'monthly', repeat_rule: { ends: { type: 'until', until_at: 1.8e15 } } });
    expect(read.repeatRule).toMatchObject({ endMode: 'date', endDate: '2026-06-01' });
  });
  it('a custom weekly rule written by the page reads back the same', () => {
    const written = rule({ unit: 'week', weekdays: ['1', '0'], interval: 2 });
    const sent = repeatRuleToService('custom', written, local(2027, 3, 17))!;
    const storedWeekdays = { ...sent.repeat_rule, weekdays: [1, 7] };
    expect(repeatFromService({ repeat_type: 'custom', repeat_rule: storedWeekdays }).repeatRule).toMatchObject({ unit: 'week', interval: 2, weekdays: ['1', '0'] });
  });
});

describe('reminders', () => {
  const now = 1_800_000_000;
  it.each([
    ['due', now + 5000, { method: 'app', remind_at: now + 5000 }],
    ['due', null, null],
    ['10min', null, { method: 'app', remind_at: now + 600 }],
    ['30min', null, { method: 'app', remind_at: now + 1800 }],
    ['1day', null, { method: 'app', remind_at: now + 86400 }],
    ['1week', null, { method: 'app', remind_at: now + 168 * 3600 }],
    ['1month', null, { method: 'app', remind_at: now + 720 * 3600 }],
    ['today-18', now + 5000, null],
  ] as const)('%s with due %s is sent as %j', (type, due, expected) => expect(reminderToService(type, due, now)).toEqual(expected));
  it.each([
    [null, now, 'due'],
    [{ method: 'none', remind_at: now + 100 }, now + 9999, 'due'],
    [{ method: 'app' }, now, 'due'],
    [{ method: 'app', remind_at: now + 5001 }, now + 5000, 'due'],
    [{ method: 'app', remind_at: now + 4999 }, now + 5000, 'due'],
    [{ method: 'app', remind_at: now + 4998 }, now + 5000, '1day'],
    [{ method: 'app', remind_at: now + 600 }, null, '10min'],
    [{ method: 'app', remind_at: now + 601 }, null, '30min'],
    [{ method: 'app', remind_at: now + 86400 }, null, '1day'],
    [{ method: 'app', remind_at: now + 604800 }, null, '1week'],
    [{ method: 'app', remind_at: now + 604801 }, null, '1month'],
  ])('%j with due %s reads as %s', (reminder, due, expected) => expect(reminderFromService(reminder, due, now)).toBe(expected));
  it.each([
    [null, 'due'], ['', 'due'], ['none', 'due'], ['abc', 'due'], [0, 'due'], [-5, 'due'],
    [1080, 'today-18'], [10, '30min'], [30, '30min'], [31, '1day'], [1440, '1day'], [10080, '1week'], [10081, '1month'],
  ])('default lead %j is %s', (minutes, expected) => expect(reminderTypeForLeadMinutes(minutes)).toBe(expected));
});
