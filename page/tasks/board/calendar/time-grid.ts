// The 24-hour grid of a day column: each task's block sits at its real start on that day (00:00
// when it began the day before) and runs to its due, at least 40 minutes tall; blocks that
// overlap become one same-time block that shows the first task in board order and "+{k}" for
// the rest, so no task is ever hidden.
import { serialOf } from './calendar-dates';
import type { CalendarItem } from './calendar-items';
import type { StatusClass } from '../board-rows';

export const MINUTES_PER_DAY = 1440;
export const MIN_BLOCK_MINUTES = 40;
export const HOUR_HEIGHT_FALLBACK_PX = 48;
export const SCROLL_MARGIN_PX = 6;
/** How long the grid counts as scrolling after it moves to the earliest block. */
export const GRID_SCROLLING_MS = 1200;

export interface GridBlock {
  /** Minutes from the column's midnight. */
  top: number;
  length: number;
  /** The task the block shows, first in board order. */
  lead: CalendarItem;
  /** The overlapping tasks behind "+{k}". */
  others: CalendarItem[];
  /** Up to two status dots of the others. */
  dots: StatusClass[];
}

interface Placed {
  item: CalendarItem;
  top: number;
  bottom: number;
  order: number;
}

/** The minutes of a task's block on the day that starts at `dayStart` (milliseconds). */
export function blockMinutes(item: CalendarItem, dayStart: number): { top: number; bottom: number } {
  const minutesOf = (time: number) => Math.round((time - dayStart) / 60_000);
  const single = item.start === null || item.due === null;
  const startMinute = Math.max(0, minutesOf(item.spanStart));
  const endMinute = single ? startMinute : Math.min(MINUTES_PER_DAY, minutesOf(item.spanEnd));
  const top = Math.min(startMinute, MINUTES_PER_DAY - MIN_BLOCK_MINUTES);
  return { top, bottom: Math.max(top + MIN_BLOCK_MINUTES, endMinute) };
}

/** The blocks of one day column: the day's tasks that are not multi-day, merged where they overlap. */
export function columnBlocks(items: readonly CalendarItem[], day: Date): GridBlock[] {
  const serial = serialOf(day);
  const dayStart = day.getTime();
  const placed: Placed[] = [];
  items.forEach((item, order) => {
    if (item.multiDay || item.day !== serial) return;
    placed.push({ item, order, ...blockMinutes(item, dayStart) });
  });
  placed.sort((a, b) => a.top - b.top || a.order - b.order);

  const clusters: Placed[][] = [];
  let clusterBottom = -1;
  for (const entry of placed) {
    if (clusters.length > 0 && entry.top < clusterBottom) clusters.at(-1)!.push(entry);
    else {
      clusters.push([entry]);
      clusterBottom = -1;
    }
    clusterBottom = Math.max(clusterBottom, entry.bottom);
  }

  return clusters.map((cluster) => {
    const inBoardOrder = [...cluster].sort((a, b) => a.order - b.order);
    const top = Math.min(...cluster.map((entry) => entry.top));
    const bottom = Math.max(...cluster.map((entry) => entry.bottom));
    const others = inBoardOrder.slice(1).map((entry) => entry.item);
    return { top, length: bottom - top, lead: inBoardOrder[0]!.item, others, dots: others.slice(0, 2).map((other) => other.row.statusClass) };
  });
}

/**
 * Where the grid scrolls after a switch to week or day: the hour of the earliest block at the
 * top, 6 px above it; null when no block is shown.
 */
export function gridScrollTop(columns: readonly GridBlock[][], gridHeight: number): number | null {
  const tops = columns.flat().map((block) => block.top);
  if (tops.length === 0) return null;
  const hourHeight = gridHeight > 0 ? gridHeight / 24 : HOUR_HEIGHT_FALLBACK_PX;
  return Math.max(0, Math.floor(Math.min(...tops) / 60) * hourHeight - SCROLL_MARGIN_PX);
}

export const HOUR_LABELS = Array.from({ length: 24 }, (_, hour) => `${String(hour).padStart(2, '0')}:00`);
