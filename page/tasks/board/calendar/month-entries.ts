// The month grid's cells and what each draws: a multi-day task as a start, middle or end piece on
// every day of its span inside the grid, on the same row across the days of a week; any other
// task on its day; a crowded cell shows three rows and "+{n}" for the rest.
import { MONTH_GRID_CELLS, monthGridDays, serialOf } from './calendar-dates';
import type { CalendarItem } from './calendar-items';

export type EntryPiece = 'single' | 'start' | 'middle' | 'end';

export interface MonthEntry {
  item: CalendarItem;
  piece: EntryPiece;
}

export interface MonthCell {
  date: Date;
  serial: number;
  inMonth: boolean;
  today: boolean;
  /**
   * The cell's rows from the top: a multi-day task keeps one row across the days of a week, so
   * a row is empty (null) where that week's task does not reach this day.
   */
  slots: (MonthEntry | null)[];
  /** The entries drawn, top to bottom. */
  shown: MonthEntry[];
  /** The entries behind "+{n}" (empty when every entry shows). */
  hidden: MonthEntry[];
}

/** More than this many entries and the cell shows `CROWDED_SHOWN` of them and "+{n}". */
export const CELL_CAPACITY = 4;
export const CROWDED_SHOWN = 3;

function pieceOf(item: CalendarItem, serial: number): EntryPiece {
  if (!item.multiDay) return 'single';
  if (serial === item.firstDay) return 'start';
  return serial === item.lastDay ? 'end' : 'middle';
}

const lowestFree = (taken: readonly boolean[][]): number => {
  for (let slot = 0; ; slot += 1) if (taken.every((cell) => !cell[slot])) return slot;
};

/**
 * Rows for one week of cells: multi-day tasks first (earliest first day in the week, then the
 * longer span, then board order), each on the lowest row free on all of its days; then each
 * day's other tasks, in board order, on that day's lowest free rows.
 */
function weekSlots(items: readonly CalendarItem[], weekStart: number): (MonthEntry | null)[][] {
  const weekEnd = weekStart + 6;
  const rows: (MonthEntry | null)[][] = Array.from({ length: 7 }, () => []);
  const taken: boolean[][] = Array.from({ length: 7 }, () => []);
  const place = (item: CalendarItem, from: number, to: number) => {
    const days = taken.slice(from - weekStart, to - weekStart + 1);
    const slot = lowestFree(days);
    for (let serial = from; serial <= to; serial += 1) {
      taken[serial - weekStart]![slot] = true;
      rows[serial - weekStart]![slot] = { item, piece: pieceOf(item, serial) };
    }
  };
  const reaching = items.filter((item) => item.firstDay <= weekEnd && item.lastDay >= weekStart);
  const spans = reaching
    .map((item, order) => ({ item, order, from: Math.max(item.firstDay, weekStart), to: Math.min(item.lastDay, weekEnd) }))
    .filter(({ item }) => item.multiDay)
    .sort((a, b) => a.from - b.from || b.item.lastDay - b.item.firstDay - (a.item.lastDay - a.item.firstDay) || a.order - b.order);
  for (const { item, from, to } of spans) place(item, from, to);
  for (const item of reaching) if (!item.multiDay) place(item, item.day, item.day);
  return rows.map((cell) => Array.from(cell, (entry) => entry ?? null));
}

/** What a cell draws from its rows: all of them when four or fewer entries, else three rows and "+{n}". */
function cellShows(slots: readonly (MonthEntry | null)[]): Pick<MonthCell, 'slots' | 'shown' | 'hidden'> {
  const entries = slots.filter((entry): entry is MonthEntry => entry !== null);
  if (entries.length <= CELL_CAPACITY) {
    // Rows pushed below the fourth by the week's other days move up into this day's gaps, so
    // a cell with room for all its entries never hides one.
    const kept = slots.slice(0, CELL_CAPACITY);
    for (const entry of slots.slice(CELL_CAPACITY)) if (entry) kept[kept.indexOf(null)] = entry;
    while (kept.length > 0 && kept.at(-1) === null) kept.pop();
    return { slots: kept, shown: entries, hidden: [] };
  }
  const top = slots.slice(0, CROWDED_SHOWN);
  return {
    slots: top,
    shown: top.filter((entry): entry is MonthEntry => entry !== null),
    hidden: slots.slice(CROWDED_SHOWN).filter((entry): entry is MonthEntry => entry !== null),
  };
}

export function monthCells(anchor: Date, items: readonly CalendarItem[], now: Date): MonthCell[] {
  const days = monthGridDays(anchor);
  const firstSerial = serialOf(days[0]!);
  const slots: (MonthEntry | null)[][] = [];
  for (let week = 0; week < MONTH_GRID_CELLS / 7; week += 1) slots.push(...weekSlots(items, firstSerial + week * 7));
  const todaySerial = serialOf(now);
  return days.map((date, index) => ({
    date,
    serial: firstSerial + index,
    inMonth: date.getMonth() === anchor.getMonth(),
    today: firstSerial + index === todaySerial,
    ...cellShows(slots[index]!),
  }));
}
