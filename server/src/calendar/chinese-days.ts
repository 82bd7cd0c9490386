// The official holiday schedule of mainland China (State Council), as published a year at a time:
// days off that fall on weekdays and weekend days that are workdays. The pinned chinese-days
// package carries the schedule; a new year's schedule arrives by updating that package.
import chineseDays from "chinese-days";

const knownYears = new Map<number, boolean>();

const pad = (value: number) => String(value).padStart(2, "0");

/** Whether the package holds the official schedule for `year`. */
export function scheduleKnownFor(year: number): boolean {
  let known = knownYears.get(year);
  if (known === undefined) {
    // A published year always has weekday days off (its holidays); an unpublished one has none.
    known = year >= 1900 && year <= 2100 && chineseDays.getHolidaysInRange(`${year}-01-01`, `${year}-12-31`, false).length > 0;
    knownYears.set(year, known);
  }
  return known;
}

/** The first and last years whose schedule is known, around `aroundYear`. */
export function knownScheduleYears(aroundYear: number): { first: number; last: number } | null {
  if (!scheduleKnownFor(aroundYear) && !scheduleKnownFor(aroundYear - 1)) return null;
  let last = scheduleKnownFor(aroundYear) ? aroundYear : aroundYear - 1;
  while (scheduleKnownFor(last + 1)) last += 1;
  let first = last;
  while (scheduleKnownFor(first - 1)) first -= 1;
  return { first, last };
}

/**
 * Whether a calendar day is a workday by the official schedule: holidays are off, make-up days
 * are on. In a year whose schedule is not published, Monday to Friday.
 */
export function isOfficialWorkday(year: number, month: number, day: number, isoWeekday: number): boolean {
  if (!scheduleKnownFor(year)) return isoWeekday <= 5;
  return chineseDays.isWorkday(`${year}-${pad(month)}-${pad(day)}`);
}
