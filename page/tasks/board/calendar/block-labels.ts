// The time text of a calendar entry: "start - due", as clocks when both fall on the entry's day.
import { formatTaskClock, formatTaskDateTime } from '../../time-display';
import { serialOf } from './calendar-dates';
import type { CalendarItem } from './calendar-items';

export function entryTimeText(item: CalendarItem, now?: Date): string {
  const times = [item.start, item.due].filter((time): time is number => time !== null);
  const sameDay = times.every((time) => serialOf(time) === item.day);
  const label = (time: number) => (sameDay ? formatTaskClock(time / 1000) : formatTaskDateTime(time / 1000, now));
  return times.map(label).join(' - ');
}

/** The date label of a multi-day task's start, as the strip shows it. */
export const stripStartText = (item: CalendarItem, now?: Date) => formatTaskDateTime(item.spanStart / 1000, now);
