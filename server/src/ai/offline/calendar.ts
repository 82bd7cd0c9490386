/** A wall-clock date without a zone: the user's local calendar day as the page states it. */
export interface CalendarDay {
  year: number;
  month: number;
  day: number;
}

/** The moment a request was made, in the user's local wall-clock time. */
export interface LocalNow extends CalendarDay {
  hour: number;
  minute: number;
}

const DAY_MS = 86_400_000;

export function addDays(date: CalendarDay, days: number): CalendarDay {
  const moved = new Date(Date.UTC(date.year, date.month - 1, date.day) + days * DAY_MS);
  return { year: moved.getUTCFullYear(), month: moved.getUTCMonth() + 1, day: moved.getUTCDate() };
}

/** 1 = Monday … 7 = Sunday. */
export function weekdayOf(date: CalendarDay): number {
  const sundayFirst = new Date(Date.UTC(date.year, date.month - 1, date.day)).getUTCDay();
  return sundayFirst === 0 ? 7 : sundayFirst;
}

export function daysBetween(from: CalendarDay, to: CalendarDay): number {
  return Math.round((Date.UTC(to.year, to.month - 1, to.day) - Date.UTC(from.year, from.month - 1, from.day)) / DAY_MS);
}

export function isoDate(date: CalendarDay): string {
  return `${date.year}-${String(date.month).padStart(2, "0")}-${String(date.day).padStart(2, "0")}`;
}

export function clockText(minutes: number): string {
  return `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;
}

export const WEEKDAY_NAMES = ["周一", "周二", "周三", "周四", "周五", "周六", "周日"];

/**
 * The request's local time: the first date and time written in the instruction (the agents that
 * need it are told the current local time), else the service clock in UTC+8, the product's zone.
 */
const STATED_DATE = /(\d{4})\s*[/\-年.]\s*(\d{1,2})\s*[/\-月.]\s*(\d{1,2})日?/;
const STATED_DATE_AND_TIME = /(\d{4})\s*[/\-年.]\s*(\d{1,2})\s*[/\-月.]\s*(\d{1,2})日?[^\d\n]{0,12}?(\d{1,2}):(\d{2})/;

export function localNowOf(instruction: string, fallbackUnixSeconds: number): LocalNow {
  // The line that states the current time comes first; a week table or example may hold other dates.
  const lines = instruction.split("\n");
  const line = lines.find((text) => /当前|现在/.test(text) && STATED_DATE.test(text)) ?? lines.find((text) => /今天/.test(text) && STATED_DATE.test(text));
  const stated = line ? (STATED_DATE_AND_TIME.exec(line) ?? STATED_DATE.exec(line)) : null;
  if (stated) {
    const [, year, month, day, hour, minute] = stated;
    const date = { year: Number(year), month: Number(month), day: Number(day) };
    if (date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31) {
      return { ...date, hour: hour ? Number(hour) % 24 : 9, minute: minute ? Number(minute) % 60 : 0 };
    }
  }
  const shifted = new Date((fallbackUnixSeconds + 8 * 3600) * 1000);
  return {
    year: shifted.getUTCFullYear(),
    month: shifted.getUTCMonth() + 1,
    day: shifted.getUTCDate(),
    hour: shifted.getUTCHours(),
    minute: shifted.getUTCMinutes(),
  };
}
