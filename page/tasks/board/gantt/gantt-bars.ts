// A task's bar on the timeline: its span (with placement seeds for missing times), its geometry
// inside the range, the duration text, the subtask bars, the today line and the opening scroll.
import { toMilliseconds } from '../../time-helpers';
import { addDays, DAY_MS, dayOf } from '../calendar/calendar-dates';
import type { BoardRow } from '../board-rows';
import type { GanttRange } from './gantt-scale';

export const MIN_BAR_PX = 10;
export const SHORT_BAR_PX = 44;
export const TODAY_SCROLL_MARGIN_PX = 24;

export interface BarSpan {
  start: number;
  end: number;
  /** Either time was missing, so the span is a placement, not a duration. */
  placed: boolean;
}

export type BarGeometry = { hidden: true } | { hidden: false; left: number; width: number; short: boolean };

const round1 = (value: number) => Math.round(value * 10) / 10;

/** From the start (else today + seed days) to the due (else that start + a seeded length), ordered. */
export function barSpan(row: Pick<BoardRow, 'startAt' | 'dueAt' | 'ganttStart' | 'ganttSpan'>, opened: Date): BarSpan {
  const startAt = toMilliseconds(row.startAt);
  const dueAt = toMilliseconds(row.dueAt);
  const start = startAt ?? addDays(dayOf(opened), row.ganttStart % 24).getTime();
  const end = dueAt ?? start + Math.max(1, Math.round(row.ganttSpan / 4)) * DAY_MS;
  return { start: Math.min(start, end), end: Math.max(start, end), placed: startAt === null || dueAt === null };
}

export function barGeometry(span: { start: number; end: number }, range: Pick<GanttRange, 'start' | 'end' | 'width'>): BarGeometry {
  if (span.end <= range.start || span.start >= range.end) return { hidden: true };
  const length = range.end - range.start;
  const from = Math.max(span.start, range.start);
  const to = Math.min(span.end, range.end);
  const left = round1(((from - range.start) / length) * range.width);
  const width = round1(Math.max(MIN_BAR_PX, ((to - from) / length) * range.width));
  return { hidden: false, left, width, short: width < SHORT_BAR_PX };
}

/** "{m}分钟", "{h}小时", "{h}小时{m}分钟" or "{n}天"; "1天" when a time is missing. */
export function durationText(span: BarSpan): string {
  if (span.placed) return '1天';
  const minutes = Math.max(5, Math.round((span.end - span.start) / 60_000));
  if (minutes < 60) return `${minutes}分钟`;
  if (minutes < 1440) {
    const hours = Math.floor(minutes / 60);
    const rest = minutes % 60;
    return rest === 0 ? `${hours}小时` : `${hours}小时${rest}分钟`;
  }
  return `${Math.max(1, Math.round(minutes / 1440))}天`;
}

/** The i-th subtask's bar: a few days after the task's start day, lasting about the task's length. */
export function subtaskSpan(task: BarSpan, index: number): { start: number; end: number } {
  const start = addDays(dayOf(task.start), Math.min(index + 1, 3)).getTime();
  const days = Math.max(1, Math.min(4, Math.round((task.end - task.start) / DAY_MS) || 1));
  return { start, end: start + days * DAY_MS };
}

/** The today line's x, clamped to the timeline; null when now lies outside the range. */
export function todayLine(now: number, range: Pick<GanttRange, 'start' | 'end' | 'width'>): number | null {
  if (now < range.start || now >= range.end) return null;
  return Math.min(range.width, Math.max(0, ((now - range.start) / (range.end - range.start)) * range.width));
}

export const todayScrollLeft = (line: number | null) => Math.max(0, (line ?? 0) - TODAY_SCROLL_MARGIN_PX);
