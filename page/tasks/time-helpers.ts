// Small time helpers that every task view shares. Task times are Unix seconds; values above
// 10^10 can only be milliseconds (10^10 seconds is the year 2286).
import { validSeconds } from './schedule-rule';

const MILLISECONDS_THRESHOLD = 1e10;
const DAY_MS = 24 * 3600 * 1000;

/** A seconds-or-milliseconds value as milliseconds, or null when it is not a usable time. */
export function toMilliseconds(value: unknown): number | null {
  const number = Number(value);
  if (value === null || value === undefined || value === '' || !Number.isFinite(number) || number <= 0) return null;
  return number > MILLISECONDS_THRESHOLD ? number : number * 1000;
}

export function toSeconds(value: unknown): number | null {
  const milliseconds = toMilliseconds(value);
  return milliseconds === null ? null : Math.floor(milliseconds / 1000);
}

export function startOfLocalDay(day: Date): number {
  const midnight = new Date(day);
  midnight.setHours(0, 0, 0, 0);
  return midnight.getTime();
}

/** Whether the time falls in [local midnight of `day`, +24 h). */
export function isOnDay(value: unknown, day: Date): boolean {
  const time = toMilliseconds(value);
  const start = startOfLocalDay(day);
  return time !== null && time >= start && time < start + DAY_MS;
}

/** Whether the span between the two times touches the day. */
export function overlapsDay(start: unknown, end: unknown, day: Date): boolean {
  const a = toMilliseconds(start);
  const b = toMilliseconds(end);
  if (a === null || b === null) return false;
  const dayStart = startOfLocalDay(day);
  return Math.min(a, b) < dayStart + DAY_MS && Math.max(a, b) >= dayStart;
}

/** A span longer than a day that touches the given day. */
export function isCrossDay(start: unknown, end: unknown, day: Date): boolean {
  const a = toMilliseconds(start);
  const b = toMilliseconds(end);
  return a !== null && b !== null && Math.abs(b - a) > DAY_MS && overlapsDay(a, b, day);
}

/** Days since 1970-01-01 of the calendar date, counted in UTC. */
export function daySerial(year: number, month: number, day: number): number {
  return Math.floor(Date.UTC(year, month - 1, day) / DAY_MS);
}

function localDaySerial(milliseconds: number): number {
  const date = new Date(milliseconds);
  return daySerial(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

export interface TimeSpan {
  /** Milliseconds, ordered. */
  start: number;
  end: number;
  startSerial: number;
  endSerial: number;
  lengthMs: number;
  multiDay: boolean;
}

export function timeSpan(start: unknown, end: unknown): TimeSpan | null {
  const a = toMilliseconds(start);
  const b = toMilliseconds(end);
  if (a === null || b === null) return null;
  const [first, last] = a <= b ? [a, b] : [b, a];
  return {
    start: first,
    end: last,
    startSerial: localDaySerial(first),
    endSerial: localDaySerial(last),
    lengthMs: last - first,
    multiDay: last - first > DAY_MS,
  };
}

export { validSeconds };
