// What the date-and-time picker opens on: a time in seconds, a phrase such as "明天 18:00" or
// "周五", or (date only) a "YYYY-MM-DD" day. A date that cannot exist ("2月30日") counts as no
// date: the picker opens on today rather than rolling into the next month.

export interface CalendarDate {
  year: number;
  /** 1 .. 12. */
  month: number;
  day: number;
}

export interface PickerStart {
  date: CalendarDate;
  hour: number;
  minute: number;
  /** "具体时间" starts on. */
  hasTime: boolean;
}

export const DEFAULT_PICKER_HOUR = 9;
export const DEFAULT_PICKER_MINUTE = 30;

const DAY_WORDS: ReadonlyArray<[string, number]> = [
  ['前天', -2],
  ['昨天', -1],
  ['今天', 0],
  ['明天', 1],
  ['后天', 2],
];
// Days after this week's Monday.
const WEEKDAY_OFFSETS: Record<string, number> = { 一: 0, 二: 1, 三: 2, 四: 3, 五: 4, 六: 5, 日: 6, 天: 6 };

const dateOf = (day: Date): CalendarDate => ({ year: day.getFullYear(), month: day.getMonth() + 1, day: day.getDate() });

/** The date when it exists in the calendar, else null. */
export function realDate(year: number, month: number, day: number): CalendarDate | null {
  if (![year, month, day].every(Number.isInteger)) return null;
  const probe = new Date(year, month - 1, day);
  if (probe.getFullYear() !== year || probe.getMonth() !== month - 1 || probe.getDate() !== day) return null;
  return { year, month, day };
}

function shifted(now: Date, days: number): CalendarDate {
  return dateOf(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days));
}

function dateInText(text: string, now: Date): CalendarDate | null | undefined {
  const full = /(\d{4})年(\d{1,2})月(\d{1,2})日/.exec(text) ?? /(\d{4})-(\d{1,2})-(\d{1,2})/.exec(text);
  if (full) return realDate(Number(full[1]), Number(full[2]), Number(full[3]));
  const monthDay = /(\d{1,2})月(\d{1,2})日/.exec(text);
  if (monthDay) return realDate(now.getFullYear(), Number(monthDay[1]), Number(monthDay[2]));
  for (const [word, days] of DAY_WORDS) if (text.includes(word)) return shifted(now, days);
  const weekday = /周([一二三四五六日天])/.exec(text);
  if (weekday) {
    const mondayOffset = (now.getDay() + 6) % 7;
    return shifted(now, WEEKDAY_OFFSETS[weekday[1]!]! - mondayOffset);
  }
  // No date at all (undefined), as against a date that cannot exist (null).
  return undefined;
}

function timeInText(text: string): { hour: number; minute: number } | null {
  const match = /(\d{1,2}):(\d{2})/.exec(text);
  if (!match) return null;
  const [hour, minute] = [Number(match[1]), Number(match[2])];
  return hour <= 23 && minute <= 59 ? { hour, minute } : null;
}

/** Reads the picker's target value; `dateOnly` accepts nothing but "YYYY-MM-DD". */
export function readPickerValue(value: unknown, dateOnly: boolean, now: Date = new Date()): PickerStart {
  const fallback: PickerStart = { date: dateOf(now), hour: DEFAULT_PICKER_HOUR, minute: DEFAULT_PICKER_MINUTE, hasTime: false };
  if (dateOnly) {
    const match = typeof value === 'string' ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(value.trim()) : null;
    const date = match ? realDate(Number(match[1]), Number(match[2]), Number(match[3])) : null;
    return date ? { ...fallback, date } : fallback;
  }
  if (typeof value === 'number') {
    if (!Number.isFinite(value) || value <= 0) return fallback;
    const moment = new Date(value * 1000);
    return { date: dateOf(moment), hour: moment.getHours(), minute: moment.getMinutes(), hasTime: true };
  }
  if (typeof value !== 'string') return fallback;
  const date = dateInText(value, now);
  const time = timeInText(value);
  return {
    date: date ?? fallback.date,
    hour: time?.hour ?? DEFAULT_PICKER_HOUR,
    minute: time?.minute ?? DEFAULT_PICKER_MINUTE,
    hasTime: time !== null,
  };
}

const pad = (value: number) => String(value).padStart(2, '0');

export function isoDate(date: CalendarDate): string {
  return `${date.year}-${pad(date.month)}-${pad(date.day)}`;
}

export function sameDate(a: CalendarDate, b: CalendarDate): boolean {
  return a.year === b.year && a.month === b.month && a.day === b.day;
}

export interface GridDay {
  date: CalendarDate;
  key: string;
  inMonth: boolean;
}

/** The 42 days shown for a month: from the Sunday on or before the 1st. */
export function monthGrid(year: number, month: number): GridDay[] {
  const first = new Date(year, month - 1, 1);
  const start = new Date(year, month - 1, 1 - first.getDay());
  return Array.from({ length: 42 }, (_, index) => {
    const date = dateOf(new Date(start.getFullYear(), start.getMonth(), start.getDate() + index));
    return { date, key: isoDate(date), inMonth: date.month === month && date.year === year };
  });
}

export function monthHeader(year: number, month: number): string {
  return `${year}年 ${month}月`;
}

export function shiftMonth(year: number, month: number, by: number): { year: number; month: number } {
  const moved = new Date(year, month - 1 + by, 1);
  return { year: moved.getFullYear(), month: moved.getMonth() + 1 };
}

/** Local time of that date at hour:minute, in Unix seconds. */
export function secondsAt(date: CalendarDate, hour: number, minute: number): number {
  return Math.floor(new Date(date.year, date.month - 1, date.day, hour, minute, 0, 0).getTime() / 1000);
}
