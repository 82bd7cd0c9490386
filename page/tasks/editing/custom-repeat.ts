// The custom repeat dialog's working rule: how it opens, which sections it shows, the notes for
// days some months lack, and the rule it hands back.
import { defaultRepeatRule, type RepeatRule } from '../repeat-rule';
import type { RepeatUnit } from '../task-vocabulary';

export type CustomRepeatKind = 'monthly' | 'yearly' | 'custom';

export const CUSTOM_REPEAT_TITLES: Record<CustomRepeatKind, string> = {
  yearly: '设置每年循环',
  monthly: '设置每月循环',
  custom: '自定义循环创建',
};

const FORCED_UNIT: Partial<Record<CustomRepeatKind, RepeatUnit>> = { monthly: 'month', yearly: 'year' };

/** The default rule overlaid with the given one, its unit forced for monthly and yearly. */
export function openWorkingRule(kind: CustomRepeatKind, given: RepeatRule | null | undefined, now: Date = new Date()): RepeatRule {
  const rule: RepeatRule = { ...defaultRepeatRule(now), ...(given ?? {}) };
  const weekdays = Array.isArray(rule.weekdays) && rule.weekdays.length > 0 ? [...rule.weekdays] : ['1'];
  return { ...rule, unit: FORCED_UNIT[kind] ?? rule.unit, weekdays };
}

export interface RepeatSections {
  interval: boolean;
  weekdays: boolean;
  monthly: boolean;
  yearly: boolean;
}

export function repeatSections(kind: CustomRepeatKind, unit: RepeatUnit): RepeatSections {
  return {
    interval: kind === 'custom',
    weekdays: kind === 'custom' && unit === 'week',
    monthly: kind === 'monthly' || (kind === 'custom' && unit === 'month'),
    yearly: kind === 'yearly' || (kind === 'custom' && unit === 'year'),
  };
}

/** Turns a weekday on or off; clearing the last one leaves Monday. */
export function toggleWeekday(weekdays: readonly string[], day: string): string[] {
  const next = weekdays.includes(day) ? weekdays.filter((value) => value !== day) : [...weekdays, day];
  return next.length > 0 ? next.sort() : ['1'];
}

/** A typed number: rounded and kept within bounds; an empty or non-numeric entry becomes 1. */
export function typedNumber(value: unknown, min: number, max: number): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  if (!Number.isFinite(number)) return Math.max(min, Math.min(1, max));
  return Math.max(min, Math.min(max, Math.round(number)));
}

export function monthDateNote(day: unknown): string {
  const chosen = typedNumber(day, 1, 31);
  if (chosen === 29) return '提醒：2月只有闰年才有29日，其他年份将跳过这次循环。';
  if (chosen === 30) return '提醒：2月没有30日，该月将跳过这次循环。';
  if (chosen === 31) return '提醒：2月、4月、6月、9月和11月没有31日，这些月份将跳过这次循环。';
  return '';
}

const THIRTY_DAY_MONTHS = [4, 6, 9, 11];

/** The last day a yearly rule may name in that month. */
export function yearDayMax(month: number): number {
  if (month === 2) return 29;
  return THIRTY_DAY_MONTHS.includes(month) ? 30 : 31;
}

/** The yearly month and day kept inside the calendar: February 30 becomes 29. */
export function clampYearDay(rule: RepeatRule): RepeatRule {
  const yearMonth = typedNumber(rule.yearMonth, 1, 12);
  return { ...rule, yearMonth, yearDate: typedNumber(rule.yearDate, 1, yearDayMax(yearMonth)) };
}

export function yearDayNote(rule: Pick<RepeatRule, 'yearMonth' | 'yearDate'>): string {
  return rule.yearMonth === 2 && rule.yearDate === 29 ? '提示：2月29日只会在闰年执行。' : '';
}

/** The rule the dialog hands back: numbers kept in range, unit forced as on opening, weekdays copied. */
export function finishWorkingRule(kind: CustomRepeatKind, rule: RepeatRule): RepeatRule {
  const clamped = clampYearDay(rule);
  return {
    ...clamped,
    interval: typedNumber(rule.interval, 1, 999),
    endCount: typedNumber(rule.endCount, 1, 999),
    monthDate: typedNumber(rule.monthDate, 1, 31),
    unit: FORCED_UNIT[kind] ?? rule.unit,
    weekdays: rule.weekdays.length > 0 ? [...rule.weekdays] : ['1'],
  };
}
