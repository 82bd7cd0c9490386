// Where a task sits in the calendar: its day (the due date, else the start date) and, for a task
// longer than a day, the days it spans. Tasks without either time are not shown.
import { toMilliseconds } from '../../time-helpers';
import type { BoardRow } from '../board-rows';
import { DAY_MS, serialOf } from './calendar-dates';

export interface CalendarItem {
  /** Unique among the shown items: the task's id, with the time of a repeating task's later occurrence. */
  key: string;
  row: BoardRow;
  /** Milliseconds, null when the task has no such time. */
  start: number | null;
  due: number | null;
  /** The local day serial of the task's day. */
  day: number;
  /** Longer than 24 hours ("跨天任务"); then `spanStart`..`spanEnd` run from the earlier time to the later. */
  multiDay: boolean;
  spanStart: number;
  spanEnd: number;
  firstDay: number;
  lastDay: number;
}

export function calendarItem(row: BoardRow): CalendarItem | null {
  return itemAt(row, row.startAt, row.dueAt, row.id);
}

/**
 * One occurrence of a repeating task at its own times (seconds); opening it opens the task. Null
 * when the occurrence has neither time.
 */
export function occurrenceItem(row: BoardRow, startAt: number | null | undefined, dueAt: number | null | undefined, occurrenceAt: number): CalendarItem | null {
  return itemAt(row, startAt, dueAt, `${row.id}@${occurrenceAt}`);
}

function itemAt(row: BoardRow, startAt: number | null | undefined, dueAt: number | null | undefined, key: string): CalendarItem | null {
  const start = toMilliseconds(startAt);
  const due = toMilliseconds(dueAt);
  const anchor = due ?? start;
  if (anchor === null) return null;
  const spanStart = start !== null && due !== null ? Math.min(start, due) : anchor;
  const spanEnd = start !== null && due !== null ? Math.max(start, due) : anchor;
  const multiDay = spanEnd - spanStart > DAY_MS;
  return {
    key,
    row,
    start,
    due,
    day: serialOf(anchor),
    multiDay,
    spanStart,
    spanEnd,
    firstDay: multiDay ? serialOf(spanStart) : serialOf(anchor),
    lastDay: multiDay ? serialOf(spanEnd) : serialOf(anchor),
  };
}

/** The shown tasks in the board's order. */
export function calendarItems(rows: readonly BoardRow[]): CalendarItem[] {
  const items: CalendarItem[] = [];
  for (const row of rows) {
    const item = calendarItem(row);
    if (item) items.push(item);
  }
  return items;
}

const chineseCollator = new Intl.Collator('zh-Hans-CN');
export const compareTitles = (a: string, b: string) => chineseCollator.compare(a, b);
