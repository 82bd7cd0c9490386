// A repeating task's later occurrences in the calendar: the days the calendar shows, and the
// shown items with each repeating task's occurrences placed after the task itself.
import type { BoardRow } from '../board-rows';
import { addDays, monthGridDays, mondayOf, type CalendarMode } from './calendar-dates';
import { calendarItem, occurrenceItem, type CalendarItem } from './calendar-items';

/** The times of one occurrence as the service gives them, in seconds. */
export interface OccurrenceTimes {
  start_at?: number | null;
  due_at?: number | null;
  occurrence_at?: number | null;
}

/** The days a mode shows around `anchor`: [from, to) in seconds, local midnights. */
export function shownRange(mode: CalendarMode, anchor: Date): { from: number; to: number } {
  const first = mode === 'month' ? monthGridDays(anchor)[0]! : mode === 'week' ? mondayOf(anchor) : anchor;
  const days = mode === 'month' ? 42 : mode === 'week' ? 7 : 1;
  return { from: Math.floor(first.getTime() / 1000), to: Math.floor(addDays(first, days).getTime() / 1000) };
}

export const isRepeating = (row: BoardRow) => row.repeatType !== 'single';

/**
 * Every shown task in board order, each repeating task followed by its occurrences in time order.
 * The occurrence at the task's own time is the task itself and is not drawn twice.
 */
export function itemsWithOccurrences(rows: readonly BoardRow[], occurrences: ReadonlyMap<string, readonly OccurrenceTimes[]>): CalendarItem[] {
  const items: CalendarItem[] = [];
  for (const row of rows) {
    const own = calendarItem(row);
    if (own) items.push(own);
    const found = occurrences.get(row.id);
    if (!found || !isRepeating(row)) continue;
    const later = found
      .filter((times) => typeof times.occurrence_at === 'number' && times.occurrence_at !== row.startAt && times.occurrence_at !== row.dueAt)
      .sort((a, b) => a.occurrence_at! - b.occurrence_at!);
    for (const times of later) {
      const item = occurrenceItem(row, times.start_at, times.due_at, times.occurrence_at!);
      if (item) items.push(item);
    }
  }
  return items;
}
