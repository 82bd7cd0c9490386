import { beforeEach, describe, expect, test } from 'vitest';
import { DEFAULT_VISIBLE_FIELDS } from './board-fields';
import {
  defaultPreference,
  normalizePreference,
  preferencesFromSettings,
  readLocalPreferences,
  readStoredView,
  settingsToSave,
  writeLocalPreferences,
  writeStoredView,
} from './board-preferences';

const PREFERENCES_KEY = 'quorvel:task-board-preferences:v1:user-1';

describe('normalising a preference record', () => {
  test.each([
    [
      'camel-case keys are read',
      { sortField: 'due', sortDirection: 'desc', groupBy: 'priority', visibleFields: ['notes', 'start'], statusFilter: '进行中' },
      { sort: null, sort_field: 'due', sort_direction: 'desc', group_by: 'priority', visible_fields: ['start', 'notes'], status_filter: '进行中' },
    ],
    [
      'a bad sort and field fall back to the sort string, its direction and "custom" for manual',
      { sort: 'due_desc', sort_field: 'priority', sort_direction: 'sideways' },
      { sort: 'due_desc', sort_field: 'due', sort_direction: 'desc', group_by: 'custom' },
    ],
    ['an unknown sort string is dropped', { sort: 'priority_desc', group_by: 'status' }, { sort: null, sort_field: 'manual', sort_direction: 'custom', group_by: 'status' }],
    ['a field without a direction is ascending', { sort_field: 'updated' }, { sort: null, sort_field: 'updated', sort_direction: 'asc' }],
    ['unknown fields are dropped, order is the table\'s', { visible_fields: ['notes', 'colour', 'due', 'due'] }, { visible_fields: ['due', 'notes'] }],
    ['no fields array gives the defaults', { group_by: 'none', visible_fields: 'start' }, { group_by: 'none', visible_fields: DEFAULT_VISIBLE_FIELDS }],
    ['an unknown mode is "custom", an unknown status "全部"', { group_by: 'weather', status_filter: '进行', sort: 'manual' }, { group_by: 'custom', status_filter: '全部' }],
    [
      'a filter is kept under any of its names, with the end the service wrote in snake case',
      { task_filter: { field: 'due', operator: 'between', value: 'today', value_end: 'next-week' } },
      { filter: { field: 'due', operator: 'between', value: 'today', valueEnd: 'next-week' } },
    ],
    ['a filter with an operator its field lacks is dropped', { taskFilter: { field: 'source', operator: 'before', value: '微信' }, sort: 'manual' }, { filter: null }],
  ])('%s', (_name, stored, expected) => {
    expect(normalizePreference(stored)).toMatchObject(expected);
  });

  test.each([
    ['nothing set', {}],
    ['only unknown values', { sort: 'x', group_by: 'y', visible_fields: ['z'], filter: { field: 'q' }, status_filter: '全部' }],
    ['not an object', 'list'],
    ['an array', [1]],
  ])('%s counts as absent', (_name, stored) => {
    expect(normalizePreference(stored)).toBeNull();
  });
});

describe('the service settings', () => {
  test('records come from view_preferences or viewPreferences; unknown views are ignored', () => {
    const map = preferencesFromSettings({
      view: 'board',
      filters: { viewPreferences: { board: { group_by: 'status' }, table: { group_by: 'none' } } },
    });
    expect(Object.keys(map)).toEqual(['board']);
    expect(map.board?.group_by).toBe('status');
  });

  test('without view_preferences the settings\' own view gets its top-level sort, grouping and fields', () => {
    const map = preferencesFromSettings({ view: '看板', sort: 'start_desc', group_by: 'due', visible_fields: ['status'], filters: {} });
    expect(map).toEqual({
      board: { sort: 'start_desc', sort_field: 'start', sort_direction: 'desc', group_by: 'due', visible_fields: ['status'], filter: null, status_filter: '全部' },
    });
  });

  test('saving sends the current view on top, every view\'s record, and keeps the other filter keys', () => {
    const list = { ...defaultPreference(), sort: 'due_asc' as const, sort_field: 'due' as const, sort_direction: 'asc' as const };
    const saved = settingsToSave('list', { list }, { keep: 1, viewPreferences: { stale: true } });
    expect(saved).toEqual({
      view: 'list',
      sort: 'due_asc',
      group_by: 'custom',
      visible_fields: [...DEFAULT_VISIBLE_FIELDS],
      filters: { keep: 1, view_preferences: { list, board: defaultPreference(), calendar: defaultPreference(), gantt: defaultPreference() } },
    });
  });
});

describe('local storage', () => {
  beforeEach(() => localStorage.clear());

  test('the user\'s view key is read first, a label is accepted, and both keys are written as ids', () => {
    localStorage.setItem('quorvel:task-board-view', 'gantt');
    localStorage.setItem('quorvel:task-board-view:user-1', '看板');
    expect(readStoredView('user-1')).toBe('board');
    writeStoredView('user-1', 'board');
    expect([localStorage.getItem('quorvel:task-board-view:user-1'), localStorage.getItem('quorvel:task-board-view')]).toEqual(['board', 'board']);
  });

  test('an unreadable user key falls back to the plain key; nothing usable gives null', () => {
    localStorage.setItem('quorvel:task-board-view:user-1', 'table');
    localStorage.setItem('quorvel:task-board-view', 'calendar');
    expect(readStoredView('user-1')).toBe('calendar');
    localStorage.clear();
    expect(readStoredView('user-1')).toBeNull();
  });

  test.each([
    ['bad JSON', '{', {}],
    ['another version', JSON.stringify({ version: 2, views: { list: { group_by: 'none' } } }), {}],
    ['one bad record beside a good one', JSON.stringify({ version: 1, views: { list: 'x', board: { group_by: 'none' } } }), { board: 'none' }],
  ])('%s', (_name, text, expected) => {
    localStorage.setItem(PREFERENCES_KEY, text);
    const map = readLocalPreferences('user-1');
    expect(Object.fromEntries(Object.entries(map).map(([view, record]) => [view, record.group_by]))).toEqual(expected);
  });

  test('written as {"version": 1, "views"}, and nothing without a user', () => {
    writeLocalPreferences('user-1', { list: defaultPreference() });
    expect(JSON.parse(localStorage.getItem(PREFERENCES_KEY)!)).toEqual({ version: 1, views: { list: defaultPreference() } });
    writeLocalPreferences(null, { list: defaultPreference() });
    expect(readLocalPreferences(null)).toEqual({});
    expect(localStorage.length).toBe(1);
  });
});
