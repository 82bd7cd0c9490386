// From the store's tasks to what a view draws: derive, filter by status card and condition,
// group, sort inside groups, and in "自定义分组" add and order the user's groups.
import type { TaskGroup, TaskRecord } from '../task-record';
import { conditionMatches, type FilterCondition } from './board-filter';
import { groupRows, orderCustomGroups, type GroupMode, type RowGroup } from './board-grouping';
import { deriveBoardRows, type BoardRow } from './board-rows';
import { sortTasks, type BoardSort } from './board-sort';

export type StatusCard = '全部' | '未完成' | '待开始' | '进行中' | '阻塞中' | '已逾期' | '已完成';
export const STATUS_CARDS: readonly StatusCard[] = ['全部', '未完成', '待开始', '进行中', '阻塞中', '已逾期', '已完成'];
export const isStatusCard = (value: unknown): value is StatusCard => STATUS_CARDS.includes(value as StatusCard);

export function matchesStatusCard(row: BoardRow, card: StatusCard): boolean {
  if (card === '全部') return true;
  if (card === '未完成') return !row.completed;
  if (card === '已完成') return row.completed;
  return !row.completed && row.status === card;
}

export function dashboardCounts(rows: readonly BoardRow[]): Record<StatusCard, number> {
  const counts = Object.fromEntries(STATUS_CARDS.map((card) => [card, 0])) as Record<StatusCard, number>;
  for (const row of rows) for (const card of STATUS_CARDS) if (matchesStatusCard(row, card)) counts[card] += 1;
  return counts;
}

export interface PipelineSettings {
  statusFilter: StatusCard;
  filter: FilterCondition | null;
  groupBy: GroupMode;
  sort: BoardSort;
}

export interface CustomGroupContext {
  serviceGroups: readonly TaskGroup[];
  createdNames: readonly string[];
  ownOrder: readonly string[];
}

/** The rows that pass the status card and the condition, in store order. */
export function filterRows(rows: readonly BoardRow[], settings: Pick<PipelineSettings, 'statusFilter' | 'filter'>, now = new Date()): BoardRow[] {
  return rows.filter(
    (row) => matchesStatusCard(row, settings.statusFilter) && (settings.filter === null || conditionMatches(row, settings.filter, now)),
  );
}

export function groupedRows(
  filtered: readonly BoardRow[],
  settings: PipelineSettings,
  custom: CustomGroupContext,
  now = new Date(),
): RowGroup[] {
  const groups = groupRows(filtered, settings.groupBy, now).map((group) => ({ name: group.name, tasks: sortTasks(group.tasks, settings.sort, now) }));
  if (settings.groupBy !== 'custom') return groups;
  return orderCustomGroups(groups, custom.serviceGroups, custom.createdNames, custom.ownOrder);
}

/** Empty: nothing passes, and in "自定义分组" the service has no groups either. */
export function isBoardEmpty(filtered: readonly BoardRow[], groupBy: GroupMode, serviceGroups: readonly TaskGroup[]): boolean {
  return filtered.length === 0 && (groupBy !== 'custom' || serviceGroups.length === 0);
}

export function boardPipeline(tasks: readonly TaskRecord[], settings: PipelineSettings, custom: CustomGroupContext, now = new Date()) {
  const rows = deriveBoardRows(tasks);
  const filtered = filterRows(rows, settings, now);
  return {
    rows,
    counts: dashboardCounts(rows),
    filtered,
    groups: groupedRows(filtered, settings, custom, now),
    empty: isBoardEmpty(filtered, settings.groupBy, custom.serviceGroups),
  };
}
