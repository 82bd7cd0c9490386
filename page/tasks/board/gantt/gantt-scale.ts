// The gantt's three scales, computed from the day the view opened: the range, its columns and
// their labels, and the timeline's width.
import { addDays, dayOf, mondayOf, WEEKDAY_NAMES } from '../calendar/calendar-dates';

export type GanttScale = 'year' | 'month' | 'week';

export const GANTT_SCALES: readonly GanttScale[] = ['year', 'month', 'week'];
export const SCALE_LABELS: Record<GanttScale, string> = { year: '年', month: '月', week: '周' };

export interface GanttColumn {
  label: string;
  /** Milliseconds. */
  start: number;
}

export interface GanttRange {
  scale: GanttScale;
  title: string;
  start: number;
  end: number;
  columns: GanttColumn[];
  columnWidth: number;
  width: number;
}

function range(scale: GanttScale, title: string, starts: Date[], end: Date, columnWidth: number, label: (day: Date) => string): GanttRange {
  return {
    scale,
    title,
    start: starts[0]!.getTime(),
    end: end.getTime(),
    columns: starts.map((day) => ({ label: label(day), start: day.getTime() })),
    columnWidth,
    width: starts.length * columnWidth,
  };
}

export function ganttRange(scale: GanttScale, opened: Date): GanttRange {
  const today = dayOf(opened);
  if (scale === 'year') {
    const months = Array.from({ length: 13 }, (_, index) => new Date(today.getFullYear(), today.getMonth() - 6 + index, 1));
    const end = new Date(today.getFullYear(), today.getMonth() + 7, 1);
    return range('year', '按年查看任务排期', months, end, 150, (month) =>
      month.getMonth() === 0 ? `${month.getFullYear()}年1月` : `${month.getMonth() + 1}月`,
    );
  }
  if (scale === 'month') {
    // Thirteen Monday-to-Sunday weeks around six weeks back, so each column's "周一" is a Monday.
    const first = mondayOf(addDays(today, -42));
    const weeks = Array.from({ length: 13 }, (_, index) => addDays(first, index * 7));
    return range('month', '按月查看任务排期', weeks, addDays(first, 91), 140, (day) => `周一 ${day.getMonth() + 1}/${day.getDate()}`);
  }
  const days = Array.from({ length: 7 }, (_, index) => addDays(today, index - 3));
  return range('week', '按周查看任务排期', days, addDays(today, 4), 140, (day) => `${day.getMonth() + 1}/${day.getDate()} ${WEEKDAY_NAMES[day.getDay()]}`);
}
