import { daysOfWeek, type RepeatRule } from "./rule.js";
import { civilDate, dayNumber, daysInMonth, instantOf, isoWeekday, localDay, wallClock } from "./zoned-time.js";

/**
 * Occurrences of a repeat rule. The first occurrence is on or after the anchor (the to-do's
 * start); every occurrence keeps the anchor's wall-clock time in the user's time zone.
 */
export interface RepeatSchedule {
  rule: RepeatRule;
  anchor: number;
  zone: string;
}

// A rule always yields at least one date per period, so this bounds a walk to centuries of
// daily occurrences while still stopping a walk that a caller forgot to bound.
const MAX_PERIODS = 100_000;

/** Monthly and yearly dates beyond a month's end fall on its last day (the 31st in April is the 30th). */
function clampedDay(year: number, month: number, day: number): number {
  return dayNumber(year, month, Math.min(day, daysInMonth(year, month)));
}

function nthWeekdayOfMonth(year: number, month: number, weekday: number, ordinal: string): number {
  if (ordinal === "last") {
    const last = dayNumber(year, month, daysInMonth(year, month));
    return last - ((isoWeekday(last) - weekday + 7) % 7);
  }
  const first = dayNumber(year, month, 1);
  return first + ((weekday - isoWeekday(first) + 7) % 7) + (Number(ordinal) - 1) * 7;
}

function addMonths(year: number, month: number, count: number): { year: number; month: number } {
  const index = year * 12 + (month - 1) + count;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

/** Index of a calendar month counted from year 0, so months subtract like numbers. */
function monthIndex(year: number, month: number): number {
  return year * 12 + (month - 1);
}

/**
 * The first period that can hold a date on or after `fromDay`, found by arithmetic on the
 * period's length, so a window years after the anchor is reached without walking the years
 * between. Never past the true first such period; the walk skips what little lies before.
 */
export function firstPeriodFrom(rule: RepeatRule["repeat_rule"], anchorDay: number, fromDay: number): number {
  if (!Number.isFinite(fromDay) || fromDay <= anchorDay) return 0;
  const { interval } = rule;
  const anchor = civilDate(anchorDay);
  let period: number;
  switch (rule.unit) {
    case "day":
      period = Math.floor((fromDay - anchorDay) / interval);
      break;
    case "week": {
      const anchorMonday = anchorDay - (isoWeekday(anchorDay) - 1);
      const fromMonday = fromDay - (isoWeekday(fromDay) - 1);
      period = Math.floor((fromMonday - anchorMonday) / (7 * interval));
      break;
    }
    case "month": {
      const from = civilDate(fromDay);
      period = Math.floor((monthIndex(from.year, from.month) - monthIndex(anchor.year, anchor.month)) / interval);
      break;
    }
    case "year":
      period = Math.floor((civilDate(fromDay).year - anchor.year) / interval);
      break;
  }
  // One period of slack: a monthly date clamped to a short month's end, or a yearly one, never
  // moves out of its period, but the caller's day may sit just before a period boundary.
  return Math.max(0, period - 1);
}

/** The calendar dates of the rule's periods, in order, from `firstPeriod` on (ends not applied). */
function* candidateDays(rule: RepeatRule["repeat_rule"], anchorDay: number, firstPeriod = 0): Generator<number> {
  const anchor = civilDate(anchorDay);
  const { interval } = rule;
  for (let period = firstPeriod; period < firstPeriod + MAX_PERIODS; period++) {
    let days: number[];
    switch (rule.unit) {
      case "day":
        days = [anchorDay + period * interval];
        break;
      case "week": {
        const monday = anchorDay - (isoWeekday(anchorDay) - 1) + period * interval * 7;
        days = daysOfWeek(rule, monday, isoWeekday(anchorDay));
        break;
      }
      case "month": {
        const { year, month } = addMonths(anchor.year, anchor.month, period * interval);
        if (rule.month_mode === "weekday") {
          days = [nthWeekdayOfMonth(year, month, rule.month_weekday ?? 1, rule.month_ordinal ?? "1")];
        } else {
          const monthDays = rule.month_days.length > 0 ? rule.month_days : [anchor.day];
          days = [...new Set(monthDays.map((day) => clampedDay(year, month, day)))].sort((a, b) => a - b);
        }
        break;
      }
      case "year": {
        const year = anchor.year + period * interval;
        days = [clampedDay(year, rule.year_month ?? anchor.month, rule.year_day ?? anchor.day)];
        break;
      }
    }
    for (const day of days) {
      if (day >= anchorDay) yield day;
    }
  }
}

/** Every occurrence time in order, with the rule's end (count or until) applied. */
export function* occurrenceTimes(schedule: RepeatSchedule, fromDay = Number.NEGATIVE_INFINITY): Generator<number> {
  const { rule, anchor, zone } = schedule;
  const clock = wallClock(anchor, zone);
  const anchorDay = dayNumber(clock.year, clock.month, clock.day);
  const { ends } = rule.repeat_rule;
  // A count needs every occurrence from the first one numbered, so it walks from the anchor; the
  // count itself bounds that walk. Other rules jump straight to the caller's range.
  const firstPeriod = ends.type === "count" ? 0 : firstPeriodFrom(rule.repeat_rule, anchorDay, fromDay - 1);
  let index = 0;
  for (const day of candidateDays(rule.repeat_rule, anchorDay, firstPeriod)) {
    index += 1;
    if (ends.type === "count" && index > (ends.count ?? 1)) return;
    // Converting a date to an instant is the costly step; dates well before the caller's range are only counted.
    if (day < fromDay - 1) continue;
    const at = instantOf(day, clock.hour, clock.minute, clock.second, zone);
    if (ends.type === "until" && at > (ends.until_at ?? 0)) return;
    yield at;
  }
}

/** Occurrences in [from, to). */
export function occurrencesBetween(schedule: RepeatSchedule, from: number, to: number): number[] {
  const found: number[] = [];
  for (const at of occurrenceTimes(schedule, localDay(from, schedule.zone))) {
    if (at >= to) break;
    if (at >= from) found.push(at);
  }
  return found;
}

export function isOccurrence(schedule: RepeatSchedule, at: number): boolean {
  for (const time of occurrenceTimes(schedule, localDay(at, schedule.zone))) {
    if (time === at) return true;
    if (time > at) return false;
  }
  return false;
}

/** The first occurrence at or after `from` that `skip` does not exclude (completed ones, for example). */
export function nextOccurrence(schedule: RepeatSchedule, from: number, skip: (at: number) => boolean = () => false): number | null {
  let checked = 0;
  for (const at of occurrenceTimes(schedule, localDay(from, schedule.zone))) {
    if (at < from || skip(at)) {
      if (++checked > MAX_PERIODS) return null;
      continue;
    }
    return at;
  }
  return null;
}
