// The gantt as one column of fixed-height rows (group rows, task rows, subtask rows) shared by the
// left table and the timeline, so both render only the rows near the visible part.
import type { RowGroup } from '../board-grouping';
import type { BoardRow } from '../board-rows';

export const GANTT_ROW_HEIGHTS = { group: 38, task: 40, subtask: 34 } as const;

export type GanttRow =
  | { kind: 'group'; key: string; group: string; count: number; collapsed: boolean }
  | { kind: 'task'; key: string; group: string; row: BoardRow }
  | { kind: 'subtask'; key: string; group: string; row: BoardRow; subtaskIndex: number };

export interface GanttRowLayout {
  rows: GanttRow[];
  /** offsets[i] is the top of row i; offsets[rows.length] the total height. */
  offsets: number[];
}

export function layoutGanttRows(groups: readonly RowGroup[], collapsed: ReadonlySet<string>): GanttRowLayout {
  const rows: GanttRow[] = [];
  for (const group of groups) {
    const isCollapsed = collapsed.has(group.name);
    rows.push({ kind: 'group', key: `g:${group.name}`, group: group.name, count: group.tasks.length, collapsed: isCollapsed });
    if (isCollapsed) continue;
    for (const row of group.tasks) {
      rows.push({ kind: 'task', key: `t:${row.id}`, group: group.name, row });
      if (!row.expanded) continue;
      row.subtasks.forEach((subtask, subtaskIndex) =>
        rows.push({ kind: 'subtask', key: `s:${row.id}:${subtask.id}`, group: group.name, row, subtaskIndex }),
      );
    }
  }
  const offsets = [0];
  for (const row of rows) offsets.push(offsets.at(-1)! + GANTT_ROW_HEIGHTS[row.kind]);
  return { rows, offsets };
}

export const OVERSCAN_PX = 400;

/** The rows to render for a scroll position: [start, end) with some overscan on both sides. */
export function visibleGanttRows(layout: GanttRowLayout, scrollTop: number, viewportHeight: number): { start: number; end: number } {
  const { offsets } = layout;
  const firstBelow = (y: number) => {
    let low = 0;
    let high = layout.rows.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (offsets[middle + 1]! <= y) low = middle + 1;
      else high = middle;
    }
    return low;
  };
  return {
    start: firstBelow(Math.max(0, scrollTop - OVERSCAN_PX)),
    end: Math.min(layout.rows.length, firstBelow(scrollTop + viewportHeight + OVERSCAN_PX) + 1),
  };
}
