// The today view's calendar: days are calendar days in the fixed zone UTC+8 ("Asia/Shanghai"),
// whatever zone the computer runs in, written "YYYY-MM-DD".

export const TODAY_ZONE_OFFSET_MS = 8 * 3600 * 1000;
export const DAY_MS = 24 * 3600 * 1000;
export const DAY_SECONDS = 24 * 3600;

const WEEKDAY_NAMES = ['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'];
const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;
const pad = (value: number) => String(value).padStart(2, '0');

interface DateParts {
  year: number;
  month: number;
  day: number;
}

/** The parts of a "YYYY-MM-DD" text, or null when it names no real calendar day. */
export function parseDate(text: unknown): DateParts | null {
  const match = typeof text === 'string' ? DATE_PATTERN.exec(text) : null;
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const probe = new Date(Date.UTC(year, month - 1, day));
  if (probe.getUTCFullYear() !== year || probe.getUTCMonth() !== month - 1 || probe.getUTCDate() !== day) return null;
  return { year, month, day };
}

export function formatDate({ year, month, day }: DateParts): string {
  return `${year}-${pad(month)}-${pad(day)}`;
}

function partsOfZoned(milliseconds: number): DateParts {
  const zoned = new Date(milliseconds + TODAY_ZONE_OFFSET_MS);
  return { year: zoned.getUTCFullYear(), month: zoned.getUTCMonth() + 1, day: zoned.getUTCDate() };
}

/** The calendar day (UTC+8) holding the instant. */
export function dateOfInstant(milliseconds: number): string {
  return formatDate(partsOfZoned(milliseconds));
}

export function todayDate(nowMs = Date.now()): string {
  return dateOfInstant(nowMs);
}

/** 00:00 of the day in UTC+8, in milliseconds (the UTC instant 8 hours earlier). */
export function dayStartMs(date: string): number {
  const parts = parseDate(date) ?? partsOfZoned(Date.now());
  return Date.UTC(parts.year, parts.month - 1, parts.day) - TODAY_ZONE_OFFSET_MS;
}

export function dayStartSeconds(date: string): number {
  return Math.floor(dayStartMs(date) / 1000);
}

export function shiftDate(date: string, days: number): string {
  return dateOfInstant(dayStartMs(date) + days * DAY_MS);
}

/** The hour (0..23) of the instant in UTC+8. */
export function zonedHour(milliseconds: number): number {
  return new Date(milliseconds + TODAY_ZONE_OFFSET_MS).getUTCHours();
}

/** "6月1日 · 星期一". */
export function headerText(date: string): string {
  const parts = parseDate(date) ?? partsOfZoned(Date.now());
  const weekday = new Date(Date.UTC(parts.year, parts.month - 1, parts.day)).getUTCDay();
  return `${parts.month}月${parts.day}日 · ${WEEKDAY_NAMES[weekday]}`;
}

/** "2026年6月". */
export function monthLabel(year: number, month: number): string {
  return `${year}年${month}月`;
}

/** "06.01" for a "YYYY-MM-DD" text; "" when it is none. */
export function dotDate(date: string): string {
  const parts = parseDate(date);
  return parts ? `${pad(parts.month)}.${pad(parts.day)}` : '';
}

export interface PickerDay {
  value: string;
  label: number;
  muted: boolean;
  selected: boolean;
  today: boolean;
}

/** Whole weeks, Monday first, from the Monday on or before the 1st through the week holding the last day. */
export function pickerDays(year: number, month: number, selected: string, today: string): PickerDay[] {
  const first = Date.UTC(year, month - 1, 1);
  const last = Date.UTC(year, month, 0);
  const mondayOffset = (new Date(first).getUTCDay() + 6) % 7;
  const lastSundayOffset = (7 - new Date(last).getUTCDay()) % 7;
  const days: PickerDay[] = [];
  for (let time = first - mondayOffset * DAY_MS; time <= last + lastSundayOffset * DAY_MS; time += DAY_MS) {
    const date = new Date(time);
    const value = formatDate({ year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() });
    days.push({
      value,
      label: date.getUTCDate(),
      muted: date.getUTCMonth() !== month - 1,
      selected: value === selected,
      today: value === today,
    });
  }
  return days;
}

/** The month after adding `delta` months to year/month. */
export function shiftMonth(year: number, month: number, delta: number): { year: number; month: number } {
  const index = year * 12 + (month - 1) + delta;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}
