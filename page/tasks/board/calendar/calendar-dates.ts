// Calendar arithmetic on local days: Monday-first weeks and month grids, ISO week numbers, the
// titles of each mode and the steps between periods. Days are Date objects at local midnight.
import { daySerial } from '../../time-helpers';

export type CalendarMode = 'month' | 'week' | 'day';

export const CALENDAR_MODES: readonly CalendarMode[] = ['month', 'week', 'day'];
export const MODE_LABELS: Record<CalendarMode, string> = { month: '月', week: '周', day: '日' };
export const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];
/** The month grid's header, Monday first. */
export const MONDAY_FIRST_NAMES = ['周一', '周二', '周三', '周四', '周五', '周六', '周日'];
export const MONTH_GRID_CELLS = 42;

export const DAY_MS = 86_400_000;

/** Local midnight of the day holding `date`. */
export function dayOf(date: Date | number): Date {
  const day = new Date(date);
  day.setHours(0, 0, 0, 0);
  return day;
}

/** The day `count` days later; calendar days, so a daylight-saving change keeps midnight. */
export function addDays(day: Date, count: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + count);
}

/** Days since 1970-01-01 of the local calendar date, for comparing days without clocks. */
export function serialOf(date: Date | number): number {
  const day = new Date(date);
  return daySerial(day.getFullYear(), day.getMonth() + 1, day.getDate());
}

export const sameDay = (a: Date, b: Date) => serialOf(a) === serialOf(b);

export function mondayOf(date: Date): Date {
  const day = dayOf(date);
  return addDays(day, -((day.getDay() + 6) % 7));
}

/** The ISO-8601 week number: the week belongs to the year of its Thursday. */
export function isoWeekNumber(date: Date): number {
  const thursday = addDays(mondayOf(date), 3);
  const yearStart = daySerial(thursday.getFullYear(), 1, 1);
  return Math.floor((serialOf(thursday) - yearStart) / 7) + 1;
}

/** The 42 days of the month grid, from the Monday on or before the 1st. */
export function monthGridDays(anchor: Date): Date[] {
  const first = mondayOf(new Date(anchor.getFullYear(), anchor.getMonth(), 1));
  return Array.from({ length: MONTH_GRID_CELLS }, (_, index) => addDays(first, index));
}

export function weekDays(anchor: Date): Date[] {
  const monday = mondayOf(anchor);
  return Array.from({ length: 7 }, (_, index) => addDays(monday, index));
}

const monthDay = (day: Date) => `${day.getMonth() + 1}月${day.getDate()}日`;

export const monthTitle = (anchor: Date) => `${anchor.getFullYear()}年${anchor.getMonth() + 1}月`;

export function weekTitle(anchor: Date): string {
  const monday = mondayOf(anchor);
  return `第${isoWeekNumber(monday)}周 ${monthDay(monday)}-${monthDay(addDays(monday, 6))}`;
}

export const dayTitle = (anchor: Date) => `${monthDay(anchor)} ${WEEKDAY_NAMES[anchor.getDay()]}`;

export function calendarTitle(mode: CalendarMode, anchor: Date): string {
  if (mode === 'month') return monthTitle(anchor);
  return mode === 'week' ? weekTitle(anchor) : dayTitle(anchor);
}

export const panelLabel = (mode: CalendarMode, anchor: Date) => `${calendarTitle(mode, anchor)}任务日历`;

/** The week column header "{M}/{D} {周X}". */
export const weekColumnLabel = (day: Date) => `${day.getMonth() + 1}/${day.getDate()} ${WEEKDAY_NAMES[day.getDay()]}`;

/** The same day of another month, kept inside that month (31 January + 1 month is 28 or 29 February). */
export function addMonths(day: Date, count: number): Date {
  const target = new Date(day.getFullYear(), day.getMonth() + count, 1);
  const lastDay = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(target.getFullYear(), target.getMonth(), Math.min(day.getDate(), lastDay));
}

/** One period back (-1) or forward (+1): a month, seven days or a day. */
export function stepAnchor(mode: CalendarMode, anchor: Date, direction: -1 | 1): Date {
  if (mode === 'month') return addMonths(anchor, direction);
  return addDays(anchor, direction * (mode === 'week' ? 7 : 1));
}
