// Sorting the board: the store's own order ("拖拽自定义"), or a date ascending or descending with
// undated tasks last either way.
import { dateKey, type DatedTask, type DateField } from './date-key';

export type SortField = 'manual' | DateField;
export type SortDirection = 'asc' | 'desc' | 'custom';
export type SortString = 'manual' | 'created_asc' | 'created_desc' | 'start_asc' | 'start_desc' | 'due_asc' | 'due_desc';

export interface BoardSort {
  field: SortField;
  direction: SortDirection;
}

export const SORT_FIELDS: readonly { field: SortField; label: string }[] = [
  { field: 'manual', label: '拖拽自定义' },
  { field: 'start', label: '开始时间' },
  { field: 'due', label: '截止时间' },
  { field: 'created', label: '创建时间' },
  { field: 'updated', label: '更新时间' },
  { field: 'completed', label: '完成时间' },
];

export const SORT_STRINGS: readonly SortString[] = ['manual', 'created_asc', 'created_desc', 'start_asc', 'start_desc', 'due_asc', 'due_desc'];
export const MANUAL_SORT: BoardSort = { field: 'manual', direction: 'custom' };

export const isSortField = (value: unknown): value is SortField => SORT_FIELDS.some((entry) => entry.field === value);
export const isSortString = (value: unknown): value is SortString => SORT_STRINGS.includes(value as SortString);

export function sortFieldLabel(field: SortField): string {
  return SORT_FIELDS.find((entry) => entry.field === field)?.label ?? '';
}

/** The one-string form; only manual, start, due and created have one. */
export function sortString(sort: BoardSort): SortString | null {
  if (sort.field === 'manual') return 'manual';
  const candidate = `${sort.field}_${sort.direction}`;
  return isSortString(candidate) ? candidate : null;
}

export function parseSortString(value: SortString): BoardSort {
  if (value === 'manual') return MANUAL_SORT;
  const [field, direction] = value.split('_') as [SortField, 'asc' | 'desc'];
  return { field, direction };
}

/** The toast for a newly chosen sort. */
export function sortChosenText(sort: BoardSort): string {
  if (sort.field === 'manual') return '已切换为拖拽自定义排序';
  return `已按${sortFieldLabel(sort.field)}${sort.direction === 'desc' ? '倒序' : '顺序'}排序`;
}

/** A sorted copy; equal keys (and undated tasks, always last) keep their given order. */
export function sortTasks<T extends DatedTask>(tasks: readonly T[], sort: BoardSort, now: Date = new Date()): T[] {
  if (sort.field === 'manual') return [...tasks];
  const sign = sort.direction === 'desc' ? -1 : 1;
  const keyed = tasks.map((task, position) => ({ task, position, key: dateKey(task, sort.field, now) }));
  keyed.sort((left, right) => {
    if (left.key === null || right.key === null) {
      if (left.key === right.key) return left.position - right.position;
      return left.key === null ? 1 : -1;
    }
    return (left.key - right.key) * sign || left.position - right.position;
  });
  return keyed.map((entry) => entry.task);
}
