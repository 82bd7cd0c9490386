// Each view's own setup (sort, grouping, fields, filter, status card): the record as stored
// locally and on the service, read back key by key so one bad value never loses the others.
import { readJson, writeJson } from '../../foundation/storage';
import { TASK_BOARD_VIEW_KEY, normalizeUserId, taskBoardPreferencesKey } from '../../foundation/storage-keys';
import { isUsableCondition, type FilterCondition } from './board-filter';
import { DEFAULT_VISIBLE_FIELDS, isFieldKey, orderedFields, type FieldKey } from './board-fields';
import { isGroupMode, type GroupMode } from './board-grouping';
import { isSortField, isSortString, parseSortString, sortString, type BoardSort, type SortDirection, type SortField, type SortString } from './board-sort';
import { isStatusCard, type StatusCard } from './row-pipeline';

export type BoardViewId = 'list' | 'board' | 'calendar' | 'gantt';

export const BOARD_VIEWS: readonly { id: BoardViewId; label: string; page: { name: string; path: string; title: string } }[] = [
  { id: 'list', label: '列表', page: { name: 'TaskListView', path: '/tasks/list', title: '任务列表' } },
  { id: 'board', label: '看板', page: { name: 'TaskBoardView', path: '/tasks/board', title: '任务看板' } },
  { id: 'calendar', label: '日历', page: { name: 'CalendarMonthView', path: '/tasks/calendar', title: '日历月视图' } },
  { id: 'gantt', label: '甘特图', page: { name: 'GanttView', path: '/tasks/gantt', title: '甘特图' } },
];

export const boardView = (id: BoardViewId) => BOARD_VIEWS.find((view) => view.id === id)!;

/** A view id from an id or a label; null for anything else. */
export function viewIdOf(value: unknown): BoardViewId | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  return BOARD_VIEWS.find((view) => view.id === text || view.label === text)?.id ?? null;
}

export interface ViewPreference {
  sort: SortString | null;
  sort_field: SortField;
  sort_direction: SortDirection;
  group_by: GroupMode;
  visible_fields: FieldKey[];
  filter: FilterCondition | null;
  status_filter: StatusCard;
}

export type PreferenceMap = Partial<Record<BoardViewId, ViewPreference>>;

export function defaultPreference(): ViewPreference {
  return {
    sort: 'manual',
    sort_field: 'manual',
    sort_direction: 'custom',
    group_by: 'custom',
    visible_fields: [...DEFAULT_VISIBLE_FIELDS],
    filter: null,
    status_filter: '全部',
  };
}

/** The live setup of a view, the way the host holds it. */
export interface LiveSettings {
  sort: BoardSort;
  groupBy: GroupMode;
  visibleFields: FieldKey[];
  filter: FilterCondition | null;
  statusFilter: StatusCard;
}

export function preferenceOf(live: LiveSettings): ViewPreference {
  return {
    sort: sortString(live.sort),
    sort_field: live.sort.field,
    sort_direction: live.sort.field === 'manual' ? 'custom' : live.sort.direction,
    group_by: live.groupBy,
    visible_fields: orderedFields(live.visibleFields),
    filter: live.filter ? { ...live.filter } : null,
    status_filter: live.statusFilter,
  };
}

export function liveSettingsOf(record: ViewPreference): LiveSettings {
  return {
    sort: { field: record.sort_field, direction: record.sort_field === 'manual' ? 'custom' : record.sort_direction },
    groupBy: record.group_by,
    visibleFields: [...record.visible_fields],
    filter: record.filter ? { ...record.filter } : null,
    statusFilter: record.status_filter,
  };
}

const firstOf = (source: Record<string, unknown>, keys: readonly string[]) => {
  for (const key of keys) if (source[key] !== undefined) return source[key];
  return undefined;
};
const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

function conditionOf(value: unknown): FilterCondition | null {
  if (!isUsableCondition(value)) return null;
  const source = value as unknown as Record<string, unknown>;
  return {
    field: value.field,
    operator: value.operator,
    value: textOf(source.value),
    // The service's request path writes keys in snake case, so a saved end comes back as value_end.
    valueEnd: textOf(firstOf(source, ['valueEnd', 'value_end'])),
  };
}

/**
 * A stored record read key by key (snake or camel case); null when it is not an object or when
 * nothing in it is set.
 */
export function normalizePreference(value: unknown): ViewPreference | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const source = value as Record<string, unknown>;
  const sort = isSortString(source.sort) ? source.sort : null;
  const fromSort = sort === null ? null : parseSortString(sort);
  const storedField = firstOf(source, ['sort_field', 'sortField']);
  const field: SortField | null = isSortField(storedField) ? storedField : null;
  const sortField: SortField = field ?? fromSort?.field ?? 'manual';
  const storedDirection = firstOf(source, ['sort_direction', 'sortDirection']);
  let direction: SortDirection =
    storedDirection === 'asc' || storedDirection === 'desc' ? storedDirection : fromSort && fromSort.field !== 'manual' ? fromSort.direction : 'asc';
  if (sortField === 'manual') direction = 'custom';
  const storedMode = firstOf(source, ['group_by', 'groupBy']);
  const mode = isGroupMode(storedMode) ? storedMode : null;
  const storedFields = firstOf(source, ['visible_fields', 'visibleFields']);
  const fields = Array.isArray(storedFields) ? orderedFields(storedFields) : null;
  const fieldsSet = Array.isArray(storedFields) && storedFields.some(isFieldKey);
  const filter = conditionOf(firstOf(source, ['filter', 'task_filter', 'taskFilter']));
  const storedStatus = firstOf(source, ['status_filter', 'statusFilter']);
  const status: StatusCard = isStatusCard(storedStatus) ? storedStatus : '全部';
  const nothingSet = sort === null && mode === null && !fieldsSet && field === null && filter === null && status === '全部';
  if (nothingSet) return null;
  return {
    sort,
    sort_field: sortField,
    sort_direction: direction,
    group_by: mode ?? 'custom',
    visible_fields: fields ?? [...DEFAULT_VISIBLE_FIELDS],
    filter,
    status_filter: status,
  };
}

/** Every usable record of a {view id: record} object; other keys are ignored. */
export function normalizePreferenceMap(value: unknown): PreferenceMap {
  const map: PreferenceMap = {};
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return map;
  for (const view of BOARD_VIEWS) {
    const record = normalizePreference((value as Record<string, unknown>)[view.id]);
    if (record) map[view.id] = record;
  }
  return map;
}

// Local storage.

const userViewKey = (userId: string) => `${TASK_BOARD_VIEW_KEY}:${userId}`;

function readText(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** The stored current view: the user's key first, then the plain key; a label is accepted too. */
export function readStoredView(userId: string | null): BoardViewId | null {
  const user = normalizeUserId(userId);
  const keys = user === null ? [TASK_BOARD_VIEW_KEY] : [userViewKey(user), TASK_BOARD_VIEW_KEY];
  for (const key of keys) {
    const view = viewIdOf(readText(key));
    if (view) return view;
  }
  return null;
}

export function writeStoredView(userId: string | null, view: BoardViewId): void {
  const user = normalizeUserId(userId);
  try {
    if (user !== null) window.localStorage.setItem(userViewKey(user), view);
    window.localStorage.setItem(TASK_BOARD_VIEW_KEY, view);
  } catch {
    // The view is remembered for this visit all the same.
  }
}

export const LOCAL_PREFERENCES_VERSION = 1;

export function readLocalPreferences(userId: string | null): PreferenceMap {
  const key = taskBoardPreferencesKey(userId);
  if (key === null) return {};
  const stored = readJson<unknown>(key, null);
  if (stored === null || typeof stored !== 'object') return {};
  const { version, views } = stored as { version?: unknown; views?: unknown };
  return version === LOCAL_PREFERENCES_VERSION ? normalizePreferenceMap(views) : {};
}

export function writeLocalPreferences(userId: string | null, map: PreferenceMap): void {
  const key = taskBoardPreferencesKey(userId);
  if (key !== null) writeJson(key, { version: LOCAL_PREFERENCES_VERSION, views: map });
}

// The service's board settings.

export type BoardSettings = Record<string, unknown>;

const objectOrEmpty = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

export function settingsFilters(settings: BoardSettings): Record<string, unknown> {
  return objectOrEmpty(settings.filters);
}

/**
 * The records the settings carry; the settings' own view gets one from the top-level sort,
 * grouping and fields when the map has none for it.
 */
export function preferencesFromSettings(settings: BoardSettings): PreferenceMap {
  const filters = settingsFilters(settings);
  const map = normalizePreferenceMap(firstOf(filters, ['view_preferences', 'viewPreferences']));
  const view = viewIdOf(settings.view);
  if (view && !map[view]) {
    const record = normalizePreference({ sort: settings.sort, group_by: settings.group_by, visible_fields: settings.visible_fields });
    if (record) map[view] = { ...record, filter: null, status_filter: '全部' };
  }
  return map;
}

/** What "保存偏好" sends: the current view's setup on top, every view's record in `filters`. */
export function settingsToSave(view: BoardViewId, map: PreferenceMap, lastFilters: Record<string, unknown>): BoardSettings {
  const current = map[view] ?? defaultPreference();
  const viewPreferences = Object.fromEntries(BOARD_VIEWS.map((entry) => [entry.id, map[entry.id] ?? defaultPreference()]));
  // The camel-case spelling would be written as view_preferences too and collide on the way out.
  const { viewPreferences: _camel, ...kept } = lastFilters;
  return {
    view,
    sort: current.sort,
    group_by: current.group_by,
    visible_fields: [...current.visible_fields],
    filters: { ...kept, view_preferences: viewPreferences },
  };
}
