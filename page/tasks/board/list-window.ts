// The list as one column of fixed-height items (group headers, task rows, subtask rows, group
// footers), so the view renders only the items near the visible part of the table.
import type { RowGroup } from './board-grouping';
import type { BoardRow } from './board-rows';

export const ITEM_HEIGHTS = { header: 40, task: 40, subtask: 34, footer: 40 } as const;
export const OVERSCAN_PX = 480;

export type ListItem =
  | { kind: 'header'; key: string; group: string; groupIndex: number; count: number }
  | { kind: 'task'; key: string; group: string; groupIndex: number; row: BoardRow }
  | { kind: 'subtask'; key: string; group: string; groupIndex: number; row: BoardRow; subtaskIndex: number; last: boolean }
  | { kind: 'footer'; key: string; group: string; groupIndex: number };

export interface ListLayout {
  items: ListItem[];
  /** offsets[i] is the top of item i; offsets[items.length] the total height. */
  offsets: number[];
  /** The top and bottom of each group, by group index. */
  groupSpans: { top: number; bottom: number }[];
}

export function layoutList(groups: readonly RowGroup[], collapsed: ReadonlySet<string>): ListLayout {
  const items: ListItem[] = [];
  groups.forEach((group, groupIndex) => {
    const base = { group: group.name, groupIndex };
    items.push({ kind: 'header', key: `h:${group.name}`, count: group.tasks.length, ...base });
    if (collapsed.has(group.name)) return;
    for (const row of group.tasks) {
      items.push({ kind: 'task', key: `t:${row.id}`, row, ...base });
      if (!row.expanded) continue;
      row.subtasks.forEach((subtask, subtaskIndex) =>
        items.push({ kind: 'subtask', key: `s:${row.id}:${subtask.id}`, row, subtaskIndex, last: subtaskIndex === row.subtasks.length - 1, ...base }),
      );
    }
    items.push({ kind: 'footer', key: `f:${group.name}`, ...base });
  });
  const offsets = [0];
  const groupSpans: { top: number; bottom: number }[] = groups.map(() => ({ top: 0, bottom: 0 }));
  items.forEach((item, index) => {
    const top = offsets[index]!;
    offsets.push(top + ITEM_HEIGHTS[item.kind]);
    const span = groupSpans[item.groupIndex]!;
    if (item.kind === 'header') span.top = top;
    span.bottom = top + ITEM_HEIGHTS[item.kind];
  });
  return { items, offsets, groupSpans };
}

/** The first item whose bottom lies below `y`. */
function firstBelow(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1]! <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The items to render for a scroll position: [start, end) with some overscan on both sides. */
export function visibleRange(layout: ListLayout, scrollTop: number, viewportHeight: number): { start: number; end: number } {
  const count = layout.items.length;
  if (count === 0) return { start: 0, end: 0 };
  const start = Math.min(count - 1, firstBelow(layout.offsets, Math.max(0, scrollTop - OVERSCAN_PX)));
  const end = Math.min(count, firstBelow(layout.offsets, scrollTop + viewportHeight + OVERSCAN_PX) + 1);
  return { start, end };
}
