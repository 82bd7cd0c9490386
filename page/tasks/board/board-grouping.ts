// The seven ways the board groups its rows, and the order of the user's own groups.
import { PRIORITY_LABELS, UNGROUPED_LABEL } from '../task-vocabulary';
import type { TaskGroup } from '../task-record';
import type { BoardRow } from './board-rows';
import { DUE_BUCKETS, START_BUCKETS, dateKey, timeBucket } from './date-key';
import { sourceName } from './source-name';

export type GroupMode = 'none' | 'custom' | 'start' | 'due' | 'priority' | 'status' | 'source';

export const GROUP_MODES: readonly { mode: GroupMode; label: string }[] = [
  { mode: 'none', label: '无分组' },
  { mode: 'custom', label: '自定义分组' },
  { mode: 'start', label: '开始时间' },
  { mode: 'due', label: '截止时间' },
  { mode: 'priority', label: '优先级' },
  { mode: 'status', label: '状态' },
  { mode: 'source', label: '任务来源' },
];

export const ALL_TASKS_BUCKET = '全部任务';
const PRIORITY_BUCKETS = ['高', '中', '低', '未设置'];
const STATUS_BUCKETS = ['待开始', '进行中', '阻塞中', '已逾期', '已完成'];

export const isGroupMode = (value: unknown): value is GroupMode => GROUP_MODES.some((entry) => entry.mode === value);
export const groupModeLabel = (mode: GroupMode) => GROUP_MODES.find((entry) => entry.mode === mode)?.label ?? '';

export interface RowGroup<T = BoardRow> {
  name: string;
  tasks: T[];
}

/** The name of the user's group a row is in: its trimmed group name, or "未分组". */
export const customGroupName = (row: Pick<BoardRow, 'group'>) => (row.group ?? '').trim() || UNGROUPED_LABEL;

export function bucketOf(row: BoardRow, mode: GroupMode, now: Date = new Date()): string {
  switch (mode) {
    case 'none':
      return ALL_TASKS_BUCKET;
    case 'custom':
      return customGroupName(row);
    case 'start':
    case 'due':
      return timeBucket(dateKey(row, mode, now), mode);
    case 'priority':
      return Object.prototype.hasOwnProperty.call(PRIORITY_LABELS, row.priority) ? PRIORITY_LABELS[row.priority] : '未设置';
    case 'status':
      return row.completed ? '已完成' : row.status;
    case 'source':
      return sourceName(row.source);
  }
}

function fixedBuckets(mode: GroupMode): readonly string[] | null {
  if (mode === 'start') return START_BUCKETS;
  if (mode === 'due') return DUE_BUCKETS;
  if (mode === 'priority') return PRIORITY_BUCKETS;
  if (mode === 'status') return STATUS_BUCKETS;
  return null;
}

/**
 * The rows in buckets, in the mode's fixed order (or order of first appearance); empty buckets
 * are left out except the single bucket of "无分组".
 */
export function groupRows(rows: readonly BoardRow[], mode: GroupMode, now: Date = new Date()): RowGroup[] {
  const buckets = new Map<string, BoardRow[]>();
  const fixed = fixedBuckets(mode);
  if (fixed) for (const name of fixed) buckets.set(name, []);
  if (mode === 'none') buckets.set(ALL_TASKS_BUCKET, []);
  for (const row of rows) {
    const name = bucketOf(row, mode, now);
    const bucket = buckets.get(name);
    if (bucket) bucket.push(row);
    else buckets.set(name, [row]);
  }
  return [...buckets.entries()]
    .filter(([, tasks]) => mode === 'none' || tasks.length > 0)
    .map(([name, tasks]) => ({ name, tasks }));
}

/**
 * The groups of "自定义分组" in their shown order: buckets with tasks, then the service's empty
 * groups, then the names made on this board still missing; default groups first, the rest by the
 * board's own order, else the service's order, else bucket order.
 */
export function orderCustomGroups<T>(
  buckets: readonly RowGroup<T>[],
  serviceGroups: readonly TaskGroup[],
  createdNames: readonly string[],
  ownOrder: readonly string[],
): RowGroup<T>[] {
  const all = [...buckets];
  const present = new Set(all.map((bucket) => bucket.name));
  for (const name of [...serviceGroups.map((group) => group.name), ...createdNames]) {
    if (present.has(name)) continue;
    present.add(name);
    all.push({ name, tasks: [] });
  }
  const defaults = new Set(serviceGroups.filter((group) => group.isDefault).map((group) => group.name));
  const serviceOrder = serviceGroups.map((group) => group.name);
  const rank = (name: string) => {
    const own = ownOrder.indexOf(name);
    if (own >= 0) return own;
    const service = serviceOrder.indexOf(name);
    if (service >= 0) return ownOrder.length + service;
    return ownOrder.length + serviceOrder.length;
  };
  return all
    .map((group, position) => ({ group, position, isDefault: defaults.has(group.name), rank: rank(group.name) }))
    .sort((left, right) => {
      if (left.isDefault !== right.isDefault) return left.isDefault ? -1 : 1;
      if (left.isDefault) return left.position - right.position;
      return left.rank - right.rank || left.position - right.position;
    })
    .map((entry) => entry.group);
}
