import { describe, expect, test } from 'vitest';
import { groupRows, orderCustomGroups } from './board-grouping';
import { deriveBoardRows } from './board-rows';
import { sortChosenText, sortString, sortTasks } from './board-sort';
import { at, boardTask, NOW } from './board-test-tasks';
import { boardPipeline, dashboardCounts } from './row-pipeline';

const ids = (tasks: readonly { id: string }[]) => tasks.map((task) => task.id);

describe('sorting', () => {
  const tasks = [
    boardTask({ id: 'none-1', dueAt: 0 }),
    boardTask({ id: 'late', dueAt: at(2026, 12, 20) }),
    boardTask({ id: 'early-1', dueAt: at(2026, 12, 16) }),
    boardTask({ id: 'none-2', dueAt: null as unknown as number }),
    boardTask({ id: 'early-2', dueAt: at(2026, 12, 16) }),
  ];

  test.each([
    ['manual keeps the store order', { field: 'manual', direction: 'custom' }, ['none-1', 'late', 'early-1', 'none-2', 'early-2']],
    ['ascending, equal keys stable, undated last', { field: 'due', direction: 'asc' }, ['early-1', 'early-2', 'late', 'none-1', 'none-2']],
    ['descending still puts undated last', { field: 'due', direction: 'desc' }, ['late', 'early-1', 'early-2', 'none-1', 'none-2']],
  ] as const)('%s', (_name, sort, expected) => {
    expect(ids(sortTasks(tasks, sort, NOW))).toEqual(expected);
  });

  test.each([
    [{ field: 'manual', direction: 'custom' }, 'manual', '已切换为拖拽自定义排序'],
    [{ field: 'created', direction: 'desc' }, 'created_desc', '已按创建时间倒序排序'],
    [{ field: 'start', direction: 'asc' }, 'start_asc', '已按开始时间顺序排序'],
    [{ field: 'updated', direction: 'asc' }, null, '已按更新时间顺序排序'],
    [{ field: 'completed', direction: 'desc' }, null, '已按完成时间倒序排序'],
  ] as const)('%j is written %s', (sort, written, toast) => {
    expect(sortString(sort)).toBe(written);
    expect(sortChosenText(sort)).toBe(toast);
  });
});

describe('grouping', () => {
  const rows = deriveBoardRows([
    boardTask({ id: 'a', group: '客户跟进', priority: 'low', source: 'wechat', status: '进行中', dueAt: at(2026, 12, 14, 12) }),
    boardTask({ id: 'b', group: '', priority: 'high', source: 'ai', dueAt: at(2026, 12, 30) }),
    boardTask({ id: 'c', group: ' 客户跟进', priority: 'nonsense' as never, source: 'WeChat', completed: true, allCollaboratorsCompleted: true }),
  ]);

  test.each([
    ['none', [['全部任务', ['a', 'b', 'c']]]],
    ['custom', [['客户跟进', ['a', 'c']], ['未分组', ['b']]]],
    ['due', [['已逾期', ['a']], ['今天', ['c']], ['以后', ['b']]]],
    ['priority', [['高', ['b']], ['低', ['a']], ['未设置', ['c']]]],
    ['status', [['待开始', ['b']], ['进行中', ['a']], ['已完成', ['c']]]],
    ['source', [['微信', ['a', 'c']], ['AI 对话', ['b']]]],
  ] as const)('%s', (mode, expected) => {
    expect(groupRows(rows, mode, NOW).map((group) => [group.name, ids(group.tasks)])).toEqual(expected);
  });

  test('"无分组" shows its bucket even when empty; other modes drop empty buckets', () => {
    expect(groupRows([], 'none', NOW)).toEqual([{ name: '全部任务', tasks: [] }]);
    expect(groupRows([], 'priority', NOW)).toEqual([]);
  });
});

describe('the order of custom groups', () => {
  const bucket = (name: string) => ({ name, tasks: [name] });
  const service = [
    { id: 's1', name: '个人事务', isDefault: false },
    { id: 's2', name: '默认', isDefault: true },
    { id: 's3', name: '客户跟进', isDefault: false },
    { id: 's4', name: '空组', isDefault: false },
  ];
  const names = (groups: readonly { name: string }[]) => groups.map((group) => group.name);

  test.each([
    ['default first, then the service order, unknown buckets last', [], [], ['默认', '个人事务', '客户跟进', '空组', '未分组', '新分组 1']],
    ['the board\'s own order wins', ['空组', '客户跟进', '新分组 1'], [], ['默认', '空组', '客户跟进', '新分组 1', '个人事务', '未分组']],
  ])('%s', (_name, ownOrder, _unused, expected) => {
    const ordered = orderCustomGroups([bucket('未分组'), bucket('客户跟进'), bucket('默认'), bucket('个人事务')], service, ['新分组 1'], ownOrder);
    expect(names(ordered)).toEqual(expected);
  });

  test('empty service groups and names made on this board are added once, without tasks', () => {
    const ordered = orderCustomGroups([bucket('客户跟进')], service, ['客户跟进', '新分组 2'], []);
    expect(ordered.filter((group) => group.tasks.length === 0).map((group) => group.name)).toEqual(['默认', '个人事务', '空组', '新分组 2']);
  });
});

describe('the row pipeline', () => {
  const tasks = [
    boardTask({ id: 'open', group: 'A', dueAt: at(2026, 12, 15, 18) }),
    boardTask({ id: 'blocked', group: 'A', status: '阻塞中', dueAt: at(2026, 12, 16, 18) }),
    boardTask({ id: 'done', group: 'B', status: '已完成', completed: true, allCollaboratorsCompleted: true, mineCompleted: true }),
    boardTask({ id: 'mine', group: 'B', status: '进行中', mineCompleted: true }),
  ];
  const custom = { serviceGroups: [{ id: 'g', name: 'C' }], createdNames: [], ownOrder: [] };
  const settings = { statusFilter: '全部' as const, filter: null, groupBy: 'custom' as const, sort: { field: 'manual' as const, direction: 'custom' as const } };

  test('dashboard counts are over all rows; a task only the user finished is still open', () => {
    expect(dashboardCounts(deriveBoardRows(tasks))).toEqual({ 全部: 4, 未完成: 3, 待开始: 1, 进行中: 1, 阻塞中: 1, 已逾期: 0, 已完成: 1 });
  });

  test('status card, then condition, then groups: the service\'s group before buckets it does not know', () => {
    const result = boardPipeline(tasks, { ...settings, statusFilter: '未完成', filter: { field: 'due', operator: 'equals', value: 'today', valueEnd: '' } }, custom, NOW);
    expect(result.groups.map((group) => [group.name, ids(group.tasks)])).toEqual([
      ['C', []],
      ['A', ['open']],
      ['B', ['mine']],
    ]);
    expect(result.counts.全部).toBe(4);
    expect(result.empty).toBe(false);
  });

  test.each([
    ['custom mode with service groups is not empty', 'custom', [{ id: 'g', name: 'C' }], false],
    ['custom mode without service groups is empty', 'custom', [], true],
    ['other modes are empty when nothing passes', 'priority', [{ id: 'g', name: 'C' }], true],
  ] as const)('%s', (_name, groupBy, serviceGroups, empty) => {
    const result = boardPipeline(tasks, { ...settings, groupBy, statusFilter: '已逾期' }, { ...custom, serviceGroups }, NOW);
    expect(result.empty).toBe(empty);
  });
});
