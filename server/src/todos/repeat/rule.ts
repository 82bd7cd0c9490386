import { isOfficialWorkday } from "../../calendar/chinese-days.js";
import { badRequest } from "../../http/envelope.js";
import { civilDate } from "./zoned-time.js";

export const REPEAT_TYPES = ["daily", "weekly", "monthly", "yearly", "workday", "custom"] as const;
export type RepeatType = (typeof REPEAT_TYPES)[number];
export type RepeatUnit = "day" | "week" | "month" | "year";
export type MonthOrdinal = "1" | "2" | "3" | "4" | "last";

export interface RepeatEnds {
  type: "never" | "count" | "until";
  count: number | null;
  until_at: number | null;
}

/** The stored form of a repeat rule; weekdays are 1 (Monday) .. 7 (Sunday). */
export interface RepeatRule {
  repeat_type: RepeatType;
  repeat_rule: {
    interval: number;
    unit: RepeatUnit;
    weekdays: number[];
    month_days: number[];
    months: number[];
    year_month: number | null;
    year_day: number | null;
    month_mode: "date" | "weekday";
    month_ordinal: MonthOrdinal | null;
    month_weekday: number | null;
    ends: RepeatEnds;
    /**
     * On a weekly Monday-to-Friday rule: follow the official holiday schedule (days off skipped,
     * make-up workdays added). Absent otherwise, so older readers see a plain weekly rule.
     */
    holiday_adjusted?: true;
  };
}

const UNIT_OF_TYPE: Record<Exclude<RepeatType, "custom">, RepeatUnit> = {
  daily: "day",
  weekly: "week",
  workday: "week",
  monthly: "month",
  yearly: "year",
};

const invalid = (detail: string) => badRequest("INVALID_REPEAT_RULE", detail);

/** Whole numbers given as numbers or as digit text (the page sends some rule fields as text). */
function wholeNumber(value: unknown): number | null {
  if (typeof value === "number" && Number.isInteger(value)) return value;
  if (typeof value === "string" && /^\d+$/.test(value.trim())) return Number(value.trim());
  return null;
}

function numberInRange(value: unknown, field: string, min: number, max: number): number {
  const number = wholeNumber(value);
  if (number === null || number < min || number > max) throw invalid(`${field} must be a whole number from ${min} to ${max}`);
  return number;
}

function numberList(value: unknown, field: string, min: number, max: number, map = (n: number) => n): number[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.length > 31) throw invalid(`${field} must be a list`);
  const numbers = value.map((item) => map(numberInRange(item, field, min, max)));
  return [...new Set(numbers)].sort((a, b) => a - b);
}

/** Sunday may arrive as 0 (the page's numbering) or 7 (ours). */
const sundayAsSeven = (weekday: number) => (weekday === 0 ? 7 : weekday);

function readEnds(value: unknown): RepeatEnds {
  if (value === undefined || value === null) return { type: "never", count: null, until_at: null };
  if (typeof value !== "object" || Array.isArray(value)) throw invalid("ends must be an object");
  const ends = value as Record<string, unknown>;
  switch (ends.type ?? "never") {
    case "never":
      return { type: "never", count: null, until_at: null };
    case "count":
      return { type: "count", count: numberInRange(ends.count, "ends.count", 1, 10_000), until_at: null };
    case "until":
      return { type: "until", count: null, until_at: numberInRange(ends.until_at, "ends.until_at", 0, 2 ** 40) };
    default:
      throw invalid('ends.type must be "never", "count" or "until"');
  }
}

/**
 * Accepts a repeat rule as the page writes it (service form, or the page's own field names for
 * "custom") and returns the stored form. Unusable values are refused, never guessed.
 */
export function normaliseRepeatRule(input: unknown): RepeatRule {
  if (typeof input !== "object" || input === null || Array.isArray(input)) throw invalid("repeat_rule must be an object");
  const outer = input as Record<string, unknown>;
  const type = outer.repeat_type;
  if (typeof type !== "string" || !(REPEAT_TYPES as readonly string[]).includes(type)) {
    throw invalid(`repeat_type must be one of ${REPEAT_TYPES.join(", ")}`);
  }
  const repeatType = type as RepeatType;
  const innerValue = outer.repeat_rule ?? {};
  if (typeof innerValue !== "object" || innerValue === null || Array.isArray(innerValue)) throw invalid("repeat_rule.repeat_rule must be an object");
  const inner = innerValue as Record<string, unknown>;

  let unit: RepeatUnit;
  if (repeatType === "custom") {
    const given = inner.unit ?? "day";
    if (given !== "day" && given !== "week" && given !== "month" && given !== "year") throw invalid('unit must be "day", "week", "month" or "year"');
    unit = given;
  } else {
    unit = UNIT_OF_TYPE[repeatType];
  }
  const interval = inner.interval === undefined || inner.interval === null ? 1 : numberInRange(inner.interval, "interval", 1, 999);

  const weekdays = repeatType === "workday" ? [1, 2, 3, 4, 5] : numberList(inner.weekdays, "weekdays", 0, 7, sundayAsSeven);
  const monthDays = inner.month_days !== undefined ? numberList(inner.month_days, "month_days", 1, 31) : numberList(inner.month_date === undefined ? undefined : [inner.month_date], "month_date", 1, 31);
  const months = inner.months !== undefined ? numberList(inner.months, "months", 1, 12) : numberList(inner.year_month === undefined ? undefined : [inner.year_month], "year_month", 1, 12);
  const yearMonth = inner.year_month != null ? numberInRange(inner.year_month, "year_month", 1, 12) : (months[0] ?? null);
  const yearDayInput = inner.year_day ?? inner.year_date;
  const yearDay = yearDayInput != null ? numberInRange(yearDayInput, "year_day", 1, 31) : (monthDays[0] ?? null);

  const monthMode = inner.month_mode === "weekday" ? "weekday" : "date";
  let monthOrdinal: MonthOrdinal | null = null;
  let monthWeekday: number | null = null;
  if (monthMode === "weekday") {
    const ordinal = inner.month_ordinal === undefined || inner.month_ordinal === null ? "1" : String(inner.month_ordinal);
    if (!["1", "2", "3", "4", "last"].includes(ordinal)) throw invalid('month_ordinal must be "1" to "4" or "last"');
    monthOrdinal = ordinal as MonthOrdinal;
    monthWeekday = inner.month_weekday == null ? 1 : sundayAsSeven(numberInRange(inner.month_weekday, "month_weekday", 0, 7));
  }

  return {
    repeat_type: repeatType,
    repeat_rule: {
      interval,
      unit,
      weekdays,
      month_days: monthDays,
      months,
      year_month: yearMonth,
      year_day: yearDay,
      month_mode: monthMode,
      month_ordinal: monthOrdinal,
      month_weekday: monthWeekday,
      ends: readEnds(inner.ends),
      ...(inner.holiday_adjusted === true && isMondayToFriday(unit, weekdays) ? { holiday_adjusted: true as const } : {}),
    },
  };
}

const MONDAY_TO_FRIDAY = [1, 2, 3, 4, 5];

function isMondayToFriday(unit: RepeatUnit, weekdays: number[]): boolean {
  return unit === "week" && weekdays.length === 5 && weekdays.every((weekday, index) => weekday === MONDAY_TO_FRIDAY[index]);
}

/**
 * The days one week of a weekly rule falls on, from that week's Monday (day numbers). A
 * holiday-adjusted Monday-to-Friday rule takes the week's official workdays instead.
 */
export function daysOfWeek(rule: RepeatRule["repeat_rule"], monday: number, anchorWeekday: number): number[] {
  if (rule.holiday_adjusted === true) {
    const week = [0, 1, 2, 3, 4, 5, 6].map((offset) => monday + offset);
    return week.filter((day, index) => {
      const { year, month, day: date } = civilDate(day);
      return isOfficialWorkday(year, month, date, index + 1);
    });
  }
  const weekdays = rule.weekdays.length > 0 ? rule.weekdays : [anchorWeekday];
  return weekdays.map((weekday) => monday + weekday - 1);
}
