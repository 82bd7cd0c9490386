// What the calendar's parts report: the board's own gestures for opening a task, its context
// menu and the more-tasks popover.
import type { BoardRow } from '../board-rows';

export type CalendarGestures = {
  taskDetail: [gesture: { task: BoardRow; trigger: HTMLElement | null }];
  taskContext: [gesture: { event: MouseEvent; task: BoardRow }];
  calendarMore: [gesture: { event: MouseEvent; tasks: BoardRow[] }];
};

export const triggerOf = (event: Event) => (event.currentTarget as HTMLElement | null) ?? null;
