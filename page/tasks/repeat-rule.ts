// Repeat rules: the page's form, its one-line summary, and the conversions to and from the
// service's stored form.
import {
  MONTH_ORDINAL_LABELS,
  REPEAT_UNIT_LABELS,
  WEEKDAY_LABELS,
  ownEntry,
  repeatLabel,
  type MonthOrdinal,
  type RepeatType,
  type RepeatUnit,
} from './task-vocabulary';

export type RepeatEndMode = 'never' | 'date' | 'count';

export interface RepeatRule {
  interval: number;
  unit: RepeatUnit;
  /** Weekday numbers as text, "0" Sunday .. "6" Saturday. */
  weekdays: string[];
  monthMode: 'date' | 'weekday';
  monthDate: number;
  monthOrdinal: MonthOrdinal;
  monthWeekday: string;
  yearMonth: number;
  yearDate: number;
  endMode: RepeatEndMode;
  /** "YYYY-MM-DD", the last day when endMode is "date". */
  endDate: string;
  endCount: number;
}

export const DEFAULT_REPEAT_END_DATE = '2026-06-01';

export type ServiceRepeatEnds =
  | { type: 'never' }
  | { type: 'count'; count: number }
  | { type: 'until'; until_at: number };

/** The service's repeat rule as the page writes and reads it. */
export interface ServiceRepeatRule {
  repeat_type: string;
  repeat_rule: Record<string, unknown>;
}

const RULE_TYPES: readonly RepeatType[] = ['monthly', 'yearly', 'custom'];

/** Whether a task of this repeat type carries a rule of its own. */
export function repeatTypeHasRule(type: RepeatType): boolean {
  return RULE_TYPES.includes(type);
}

function dateOf(seconds?: number | null): Date {
  return typeof seconds === 'number' && Number.isFinite(seconds) && seconds > 0 ? new Date(seconds * 1000) : new Date();
}

export function defaultRepeatRule(now: Date = new Date()): RepeatRule {
  return {
    interval: 1,
    unit: 'day',
    weekdays: ['1'],
    monthMode: 'date',
    monthDate: 1,
    monthOrdinal: '1',
    monthWeekday: '1',
    yearMonth: now.getMonth() + 1,
    yearDate: now.getDate(),
    endMode: 'never',
    endDate: DEFAULT_REPEAT_END_DATE,
    endCount: 10,
  };
}

/** The default rule with `unit`, anchored on the start's day of the month (or today's). */
export function repeatRuleForDate(startSeconds?: number | null, unit: RepeatUnit = 'month'): RepeatRule {
  const day = dateOf(startSeconds);
  return {
    ...defaultRepeatRule(day),
    unit,
    monthMode: 'date',
    monthDate: day.getDate(),
    yearDate: day.getDate(),
    yearMonth: day.getMonth() + 1,
  };
}

/** The rule to show after the user picks another repeat type. */
export function repeatRuleOnTypeChange(
  startSeconds: number | null | undefined,
  type: RepeatType,
  current?: RepeatRule | null,
): RepeatRule {
  const unit: RepeatUnit = type === 'yearly' ? 'year' : type === 'monthly' ? 'month' : (current?.unit ?? 'day');
  if (current && (type === 'custom' || current.unit === unit)) return { ...current, weekdays: [...current.weekdays] };
  return repeatRuleForDate(startSeconds, unit);
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const roundedAtLeastOne = (value: unknown) => {
  const number = Math.round(Number(value));
  return Number.isFinite(number) ? Math.max(1, number) : 1;
};
/** A field given as a number or numeric text; absent and blank values are not 0 but missing. */
const numberOrNaN = (value: unknown) =>
  typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
const wholeOr = (value: unknown, fallback: number) => {
  const number = Math.round(numberOrNaN(value));
  return Number.isFinite(number) ? number : fallback;
};

/** The one-line summary, e.g. "每 1 月，15 日，重复 10 次". */
export function repeatSummary(type: RepeatType | string, rule?: RepeatRule | null): string {
  if (!rule || !RULE_TYPES.includes(type as RepeatType)) return repeatLabel(type);
  const unitLabel = ownEntry(REPEAT_UNIT_LABELS, rule.unit) ?? REPEAT_UNIT_LABELS.day;
  let text = `每 ${roundedAtLeastOne(rule.interval ?? 1)} ${unitLabel}`;
  if (rule.unit === 'week') {
    const labels = (rule.weekdays ?? []).map((day) => ownEntry(WEEKDAY_LABELS, day)).filter((label) => label !== undefined);
    text += `，${labels.length > 0 ? labels.join('、') : WEEKDAY_LABELS['1']}`;
  } else if (rule.unit === 'month') {
    if (rule.monthMode === 'weekday') {
      const ordinal = ownEntry(MONTH_ORDINAL_LABELS, rule.monthOrdinal) ?? MONTH_ORDINAL_LABELS['1'];
      text += `，${ordinal}${ownEntry(WEEKDAY_LABELS, rule.monthWeekday) ?? WEEKDAY_LABELS['1']}`;
    } else {
      text += `，${clamp(wholeOr(rule.monthDate, 1), 1, 31)} 日`;
    }
  } else if (rule.unit === 'year') {
    text += `，${clamp(wholeOr(rule.yearMonth, 1), 1, 12)}月${clamp(wholeOr(rule.yearDate, 1), 1, 31)}日`;
  }
  if (rule.endMode === 'date') text += `，到 ${rule.endDate} 结束`;
  else if (rule.endMode === 'count') text += `，重复 ${roundedAtLeastOne(rule.endCount)} 次`;
  return text;
}

const UTC_PLUS_8_SECONDS = 8 * 3600;

/** 23:59:59 of a "YYYY-MM-DD" day in UTC+8, in seconds; null for an invalid date. */
export function endOfDayInUtcPlus8(text: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text ?? '');
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const utc = new Date(Date.UTC(year, month - 1, day, 23, 59, 59));
  if (utc.getUTCFullYear() !== year || utc.getUTCMonth() !== month - 1 || utc.getUTCDate() !== day) return null;
  return utc.getTime() / 1000 - UTC_PLUS_8_SECONDS;
}

function serviceEnds(rule: RepeatRule): ServiceRepeatEnds {
  if (rule.endMode === 'count') return { type: 'count', count: roundedAtLeastOne(rule.endCount) };
  if (rule.endMode === 'date') {
    const until = endOfDayInUtcPlus8(rule.endDate);
    if (until !== null) return { type: 'until', until_at: until };
  }
  return { type: 'never' };
}

/** The service's weekday number: Monday 1 .. Sunday 7. */
function serviceWeekday(text: unknown): number {
  const number = numberOrNaN(text);
  if (!Number.isInteger(number) || number < 0 || number > 7) return 1;
  return number === 0 ? 7 : number;
}

/** The rule sent to the service, or null for a single task. */
export interface RepeatServiceOptions {
  /** For "工作日": follow the official holiday schedule (the default). */
  holidayAdjusted?: boolean;
}

export function repeatRuleToService(
  type: RepeatType,
  taskRule: RepeatRule | null | undefined,
  startSeconds?: number | null,
  options: RepeatServiceOptions = {},
): ServiceRepeatRule | null {
  if (type === 'single') return null;
  const start = typeof startSeconds === 'number' && startSeconds > 0 ? new Date(startSeconds * 1000) : null;
  // A rule left over from an earlier monthly, yearly or custom choice says nothing about a daily,
  // workday or weekly task: its unit would otherwise send a daily change as monthly.
  const ownRule = RULE_TYPES.includes(type) ? taskRule : null;
  const rule = ownRule ?? repeatRuleForDate(startSeconds, type === 'yearly' ? 'year' : type === 'monthly' ? 'month' : 'day');
  const interval = roundedAtLeastOne(rule.interval);
  const ends = serviceEnds(rule);
  const startDay = (start ?? new Date()).getDate();
  if (type === 'yearly' || rule.unit === 'year') {
    const month = clamp(wholeOr(rule.yearMonth, (start ?? new Date()).getMonth() + 1), 1, 12);
    const day = clamp(wholeOr(rule.yearDate, startDay), 1, 31);
    return {
      repeat_type: 'yearly',
      repeat_rule: { interval, months: [month], month_days: [day], year_month: month, year_day: day, ends },
    };
  }
  if (type === 'monthly' || rule.unit === 'month') {
    if (rule.monthMode === 'weekday') {
      return {
        repeat_type: 'custom',
        repeat_rule: {
          interval,
          unit: 'month',
          month_mode: 'weekday',
          month_ordinal: rule.monthOrdinal || '1',
          month_weekday: serviceWeekday(rule.monthWeekday),
          ends,
        },
      };
    }
    return {
      repeat_type: 'monthly',
      repeat_rule: { interval, month_days: [clamp(wholeOr(rule.monthDate, startDay), 1, 31)], ends },
    };
  }
  if (type === 'workday') {
    // A workday rule follows the official holiday schedule unless the user chose plain Monday to
    // Friday; the field rides on the weekly rule, so older readers still see Monday to Friday.
    const adjusted = options.holidayAdjusted === false ? {} : { holiday_adjusted: true };
    return { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], ...adjusted, ends } };
  }
  if (type === 'weekly') {
    const weekday = start ? (start.getDay() === 0 ? 7 : start.getDay()) : 1;
    return { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [weekday], ends } };
  }
  if (type === 'daily') return { repeat_type: 'daily', repeat_rule: { interval: 1, ends } };
  // A custom rule in days or weeks goes as the page wrote it; the request turns its names to snake case.
  if (type === 'custom') return { repeat_type: 'custom', repeat_rule: { ...rule, weekdays: [...rule.weekdays], ends } };
  // A word the page does not know matches no branch: it shows as "单次" and is sent as no rule.
  return null;
}

const SERVICE_REPEAT_TYPES: readonly RepeatType[] = ['daily', 'weekly', 'monthly', 'yearly', 'workday', 'custom'];

function record(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

function positiveNumber(value: unknown): number | null {
  const number = Number(value);
  return value !== null && value !== '' && Number.isFinite(number) && number > 0 ? number : null;
}

function firstOf(value: unknown): unknown {
  return Array.isArray(value) ? value[0] : undefined;
}

// The service counts Sunday as 7; the page's weekday text has Sunday as "0".
function weekdayText(value: unknown): string {
  const text = String(value);
  return text === '7' ? '0' : text;
}

// Null past the range a Date can hold (a service that sent milliseconds, say), where toISOString throws.
function utcDateText(seconds: number): string | null {
  const date = new Date(seconds * 1000);
  return Number.isNaN(date.getTime()) ? null : date.toISOString().slice(0, 10);
}

function isEveryMondayToFriday(inner: Record<string, unknown>): boolean {
  const interval = inner.interval === undefined || inner.interval === null ? 1 : numberOrNaN(inner.interval);
  const weekdays = Array.isArray(inner.weekdays) ? inner.weekdays.map(numberOrNaN) : [];
  return interval === 1 && weekdays.length === 5 && weekdays.every((weekday, index) => weekday === index + 1);
}

/**
 * Whether a "工作日" task follows the official holiday schedule: false only for a workday rule
 * without holiday_adjusted (the user chose plain Monday to Friday). Any other rule gives true, the
 * default once the user picks "工作日".
 */
export function holidayAdjustedFromService(value: unknown): boolean {
  if (repeatFromService(value).repeatType !== 'workday') return true;
  return record(record(value).repeat_rule).holiday_adjusted === true;
}

/** The page's repeat type and rule from a service to-do's repeat rule. */
export function repeatFromService(value: unknown): { repeatType: RepeatType; repeatRule: RepeatRule | null } {
  const outer = record(value);
  if (value === null || value === undefined || Object.keys(outer).length === 0) return { repeatType: 'single', repeatRule: null };
  const inner = record(outer.repeat_rule);
  const serviceType = String(outer.repeat_type ?? '');
  let repeatType: RepeatType = SERVICE_REPEAT_TYPES.includes(serviceType as RepeatType) ? (serviceType as RepeatType) : 'single';
  if (repeatType === 'custom' && inner.unit === 'year') repeatType = 'yearly';
  // "工作日" sends a weekly Monday-to-Friday rule, with holiday_adjusted unless the user opted out;
  // the page sends no other weekly rule on five days.
  if (repeatType === 'weekly' && (inner.holiday_adjusted === true || isEveryMondayToFriday(inner))) repeatType = 'workday';
  if (!repeatTypeHasRule(repeatType)) return { repeatType, repeatRule: null };

  const unit: RepeatUnit =
    inner.unit === 'year' || repeatType === 'yearly'
      ? 'year'
      : inner.unit === 'month' || repeatType === 'monthly'
        ? 'month'
        : inner.unit === 'week'
          ? 'week'
          : 'day';
  const weekdays = Array.isArray(inner.weekdays) ? inner.weekdays.map(weekdayText) : [];
  const ends = record(inner.ends);
  const untilAt = positiveNumber(ends.until_at);
  const ordinal = inner.month_ordinal === undefined || inner.month_ordinal === null ? '1' : String(inner.month_ordinal);
  const monthWeekday = inner.month_weekday === undefined || inner.month_weekday === null ? '1' : weekdayText(inner.month_weekday);
  const yearMonth = positiveNumber(inner.year_month) ?? positiveNumber(firstOf(inner.months)) ?? positiveNumber(inner.month) ?? 1;
  const yearDate =
    positiveNumber(inner.year_day) ?? positiveNumber(inner.day) ?? positiveNumber(firstOf(inner.month_days)) ?? 1;
  return {
    repeatType,
    repeatRule: {
      interval: Math.round(positiveNumber(inner.interval) ?? 1) || 1,
      unit,
      weekdays: weekdays.length > 0 ? weekdays : ['1'],
      monthMode: inner.month_mode === 'weekday' ? 'weekday' : 'date',
      monthDate: positiveNumber(firstOf(inner.month_days)) ?? 1,
      monthOrdinal: (ownEntry(MONTH_ORDINAL_LABELS, ordinal) !== undefined ? ordinal : '1') as MonthOrdinal,
      monthWeekday,
      yearMonth: Math.min(12, yearMonth),
      yearDate: Math.min(31, yearDate),
      endMode: ends.type === 'count' ? 'count' : ends.type === 'until' ? 'date' : 'never',
      endDate: (untilAt !== null ? utcDateText(untilAt) : null) ?? DEFAULT_REPEAT_END_DATE,
      endCount: positiveNumber(ends.count) ?? 1,
    },
  };
}
