// The "跨天" strip above the time grid: the multi-day tasks overlapping the shown days, one row
// each, ordered by first visible day, then the longer span, then the title in Chinese collation.
import { compareTitles, type CalendarItem } from './calendar-items';

export interface StripRow {
  item: CalendarItem;
  /** 1-based columns of the shown days, clamped to the strip. */
  firstColumn: number;
  lastColumn: number;
}

export interface StripLayout {
  rows: StripRow[];
  shown: StripRow[];
  /** The count behind the badge "+{n}", never below 0. */
  more: number;
}

/** Three rows show in the week, two in a single day. */
export const WEEK_STRIP_ROWS = 3;
export const DAY_STRIP_ROWS = 2;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function dayStrip(items: readonly CalendarItem[], firstSerial: number, dayCount: number, visibleRows: number): StripLayout {
  const lastSerial = firstSerial + dayCount - 1;
  const rows = items
    .filter((item) => item.multiDay && item.firstDay <= lastSerial && item.lastDay >= firstSerial)
    .map((item) => ({
      item,
      firstColumn: clamp(item.firstDay - firstSerial + 1, 1, dayCount),
      lastColumn: clamp(item.lastDay - firstSerial + 1, 1, dayCount),
    }))
    .sort(
      (a, b) =>
        a.firstColumn - b.firstColumn ||
        b.item.spanEnd - b.item.spanStart - (a.item.spanEnd - a.item.spanStart) ||
        compareTitles(a.item.row.title, b.item.row.title),
    );
  return { rows, shown: rows.slice(0, visibleRows), more: Math.max(0, rows.length - visibleRows) };
}
