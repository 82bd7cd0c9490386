// Calendar arithmetic in "day numbers" (days since 1970-01-01 of a calendar date, counted in UTC),
// plus conversion between instants and wall-clock times of a named time zone.

const SECONDS_PER_DAY = 86_400;

export interface CivilDate {
  year: number;
  month: number; // 1..12
  day: number; // 1..31
}

export interface WallClock extends CivilDate {
  hour: number;
  minute: number;
  second: number;
}

export function dayNumber(year: number, month: number, day: number): number {
  return Math.floor(Date.UTC(year, month - 1, day) / 1000 / SECONDS_PER_DAY);
}

export function civilDate(days: number): CivilDate {
  const date = new Date(days * SECONDS_PER_DAY * 1000);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() };
}

/** Monday 1 .. Sunday 7. */
export function isoWeekday(days: number): number {
  // 1970-01-01 was a Thursday (4).
  return ((((days + 3) % 7) + 7) % 7) + 1;
}

export function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(zone: string): Intl.DateTimeFormat {
  let format = formatters.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
    formatters.set(zone, format);
  }
  return format;
}

/** The wall-clock reading of an instant (Unix seconds) in the zone. */
export function wallClock(seconds: number, zone: string): WallClock {
  const parts: Record<string, number> = {};
  for (const part of formatter(zone).formatToParts(new Date(seconds * 1000))) {
    if (part.type !== "literal") parts[part.type] = Number(part.value);
  }
  return {
    year: parts.year,
    month: parts.month,
    day: parts.day,
    hour: parts.hour % 24,
    minute: parts.minute,
    second: parts.second,
  };
}

function offsetSeconds(seconds: number, zone: string): number {
  const local = wallClock(seconds, zone);
  const asUtc = dayNumber(local.year, local.month, local.day) * SECONDS_PER_DAY + local.hour * 3600 + local.minute * 60 + local.second;
  return asUtc - seconds;
}

/**
 * The instant at which the zone's clocks show this wall-clock time. A time skipped by a
 * daylight-saving change resolves to the instant just after the gap.
 */
export function instantOf(days: number, hour: number, minute: number, second: number, zone: string): number {
  const asUtc = days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
  const first = asUtc - offsetSeconds(asUtc, zone);
  return asUtc - offsetSeconds(first, zone);
}

/** Day number of the calendar date the instant falls on in the zone. */
export function localDay(seconds: number, zone: string): number {
  const local = wallClock(seconds, zone);
  return dayNumber(local.year, local.month, local.day);
}
