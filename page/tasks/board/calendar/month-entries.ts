// The month grid's cells and what each draws: a multi-day task as a start, middle or end piece on
// every day of its span inside the grid, any other task on its day; a crowded cell shows three
// entries and "+{n}" for the rest.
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

export function splitEntries<T>(entries: readonly T[]): { shown: T[]; hidden: T[] } {
  if (entries.length <= CELL_CAPACITY) return { shown: [...entries], hidden: [] };
  return { shown: entries.slice(0, CROWDED_SHOWN), hidden: entries.slice(CROWDED_SHOWN) };
}

export function monthCells(anchor: Date, items: readonly CalendarItem[], now: Date): MonthCell[] {
  const days = monthGridDays(anchor);
  const firstSerial = serialOf(days[0]!);
  const lastSerial = firstSerial + MONTH_GRID_CELLS - 1;
  const perCell: MonthEntry[][] = days.map(() => []);
  for (const item of items) {
    const from = Math.max(item.firstDay, firstSerial);
    const to = Math.min(item.lastDay, lastSerial);
    for (let serial = from; serial <= to; serial += 1) perCell[serial - firstSerial]!.push({ item, piece: pieceOf(item, serial) });
  }
  const todaySerial = serialOf(now);
  return days.map((date, index) => ({
    date,
    serial: firstSerial + index,
    inMonth: date.getMonth() === anchor.getMonth(),
    today: firstSerial + index === todaySerial,
    ...splitEntries(perCell[index]!),
  }));
}
