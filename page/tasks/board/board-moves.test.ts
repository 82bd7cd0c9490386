import { describe, expect, test } from 'vitest';
import { deletionTarget, groupDropOrder, kanbanDrop, listDrop, nextGroupName } from './board-moves';
import { placePopover } from './popover-placement';

const UUID = (n: number) => `00000000-0000-4000-8000-00000000000${n}`;

describe('dropping a list task', () => {
  const group = ['a', 'b', 'c'];
  test.each([
    ['just below itself: no move', 'a', { group: 'G', hoveredTaskId: 'a', after: true }, null],
    ['upper half of the next task: no move', 'a', { group: 'G', hoveredTaskId: 'b', after: false }, null],
    ['upper half of itself: no move', 'b', { group: 'G', hoveredTaskId: 'b', after: false }, null],
    ['below the next task', 'a', { group: 'G', hoveredTaskId: 'b', after: true }, { taskId: 'a', beforeTaskId: 'c' }],
    ['to the end of its group', 'a', { group: 'G', hoveredTaskId: null, after: false }, { taskId: 'a', beforeTaskId: null }],
    ['above the first', 'c', { group: 'G', hoveredTaskId: 'a', after: false }, { taskId: 'c', beforeTaskId: 'a' }],
  ] as const)('%s', (_name, dragged, place, expected) => {
    expect(listDrop(dragged, 'G', place, group)).toEqual(expected);
  });

  test('into another group the gesture names it', () => {
    expect(listDrop('x', 'H', { group: 'G', hoveredTaskId: 'b', after: false }, group)).toEqual({ taskId: 'x', group: 'G', beforeTaskId: 'b' });
  });
});

describe('dropping a kanban card', () => {
  test.each([
    ['upper half of a card', { group: 'G', hoveredTaskId: 'b', after: false }, 'b'],
    ['lower half of a card', { group: 'G', hoveredTaskId: 'b', after: true }, 'c'],
    ['lower half of the last card', { group: 'G', hoveredTaskId: 'c', after: true }, null],
    ['empty column space', { group: 'G', hoveredTaskId: null, after: false }, null],
    ['over itself', { group: 'G', hoveredTaskId: 'a', after: true }, 'b'],
  ] as const)('%s', (_name, place, before) => {
    expect(kanbanDrop('a', place, ['a', 'b', 'c'])).toEqual({ taskId: 'a', group: 'G', beforeTaskId: before });
  });
});

describe('dropping a group', () => {
  const shown = ['A', 'B', 'C', 'D'];
  test.each([
    ['before itself', 'B', 1, null],
    ['after itself (upper half of the next)', 'B', 2, null],
    ['to the front', 'C', 0, ['C', 'A', 'B', 'D']],
    ['to the end', 'A', 4, ['B', 'C', 'D', 'A']],
    ['after the next', 'B', 3, ['A', 'C', 'B', 'D']],
  ] as const)('%s', (_name, moved, index, expected) => {
    expect(groupDropOrder(shown, moved, index)).toEqual(expected);
  });

  test('a name that is not a shown group moves nothing', () => {
    expect(groupDropOrder(shown, 'dragged text', 0)).toBeNull();
  });
});

describe('new group names', () => {
  test.each([
    ['counter below the shown groups', 0, 3, [], '新分组 4', 4],
    ['counter above the shown groups', 7, 3, [], '新分组 8', 8],
    ['names left from an earlier visit are skipped', 0, 2, ['新分组 3', '新分组 4'], '新分组 5', 5],
  ])('%s', (_name, counter, shownCount, used, name, next) => {
    expect(nextGroupName(counter, shownCount, used)).toEqual({ name, counter: next });
  });
});

describe('where a deleted group\'s tasks go', () => {
  const service = [
    { id: UUID(1), name: '工作' },
    { id: UUID(2), name: '生活' },
  ];
  test.each([
    ['the first other shown group the service knows', ['协作任务', '未分组', '工作', '生活'], '工作', '生活'],
    ['skipping the deleted one', ['工作', '生活'], '工作', '生活'],
    ['none left', ['协作任务', '工作'], '工作', null],
  ])('%s', (_name, shown, deleted, target) => {
    expect(deletionTarget(shown, deleted, service)).toBe(target);
  });
});

describe('popover placement', () => {
  const viewport = { width: 1200, height: 800 };
  test.each([
    ['under the trigger', { left: 100, bottom: 60 }, { width: 292 }, { left: 100, top: 68 }],
    ['kept off the right edge', { left: 1100, bottom: 60 }, { width: 390 }, { left: 1200 - 390 - 14, top: 68 }],
    ['kept off the left edge', { left: 2, bottom: 60 }, { width: 292 }, { left: 14, top: 68 }],
    ['kept off the bottom (height 320 when not given)', { left: 100, bottom: 700 }, { width: 292 }, { left: 100, top: 800 - 320 - 14 }],
    ['the more-tasks popover is 300 high', { left: 100, bottom: 700 }, { width: 260, height: 300 }, { left: 100, top: 800 - 300 - 14 }],
  ])('%s', (_name, anchor, size, expected) => {
    expect(placePopover(anchor, size, viewport)).toEqual(expected);
  });
});
