import { describe, expect, test } from 'vitest';
import { deriveBoardRows } from '../board-rows';
import { at, boardTask } from '../board-test-tasks';
import type { TaskRecord } from '../../task-record';
import { entryTimeText } from './block-labels';
import { calendarItems } from './calendar-items';
import { columnBlocks, gridScrollTop } from './time-grid';

const DAY = new Date(2026, 11, 15);
const items = (tasks: Partial<TaskRecord>[]) =>
  calendarItems(deriveBoardRows(tasks.map((task, index) => boardTask({ id: `t${index}`, title: `任务${index}`, ...task }))));
const shape = (blocks: ReturnType<typeof columnBlocks>) =>
  blocks.map((block) => ({ top: block.top, length: block.length, lead: block.lead.row.id, others: block.others.map((other) => other.row.id) }));

describe('the time grid', () => {
  test.each([
    ['a 15:00 - 16:00 task sits on the 15:00 row', { startAt: at(2026, 12, 15, 15), dueAt: at(2026, 12, 15, 16) }, 900, 60],
    ['a task from yesterday evening starts at 00:00', { startAt: at(2026, 12, 14, 22), dueAt: at(2026, 12, 15, 1, 30) }, 0, 90],
    ['a ten-minute task is 40 minutes tall', { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 15, 9, 10) }, 540, 40],
    ['a task with only a start: 40 minutes at it', { startAt: at(2026, 12, 15, 7, 15), dueAt: 0 }, 435, 40],
    ['a task with only a due: 40 minutes at it', { startAt: 0, dueAt: at(2026, 12, 15, 18) }, 1080, 40],
    ['a task due at 23:50 keeps its 40 minutes inside the day', { startAt: 0, dueAt: at(2026, 12, 15, 23, 50) }, 1400, 40],
  ])('%s', (_name, times, top, length) => {
    expect(shape(columnBlocks(items([times]), DAY))).toEqual([{ top, length, lead: 't0', others: [] }]);
  });

  test('overlapping tasks form one same-time block led by the first in board order; none is hidden', () => {
    const blocks = columnBlocks(
      items([
        { startAt: at(2026, 12, 15, 10), dueAt: at(2026, 12, 15, 11), status: '进行中' },
        { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 15, 10, 30) },
        { startAt: at(2026, 12, 15, 10, 50), dueAt: at(2026, 12, 15, 12), status: '阻塞中' },
        { startAt: at(2026, 12, 15, 11, 40), dueAt: at(2026, 12, 15, 11, 45) },
        { startAt: at(2026, 12, 15, 15), dueAt: at(2026, 12, 15, 16) },
        // Multi-day tasks and other days' tasks stay out of the column.
        { startAt: at(2026, 12, 13), dueAt: at(2026, 12, 15, 12) },
        { startAt: at(2026, 12, 16, 10), dueAt: at(2026, 12, 16, 11) },
      ]),
      DAY,
    );
    expect(shape(blocks)).toEqual([
      { top: 540, length: 200, lead: 't0', others: ['t1', 't2', 't3'] },
      { top: 900, length: 60, lead: 't4', others: [] },
    ]);
    expect(blocks[0]!.dots).toEqual(['wait', 'blocked']);
  });

  test('blocks that only touch stay apart', () => {
    const blocks = columnBlocks(
      items([
        { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 15, 10) },
        { startAt: at(2026, 12, 15, 10), dueAt: at(2026, 12, 15, 11) },
      ]),
      DAY,
    );
    expect(blocks).toHaveLength(2);
  });

  test('the scroll puts the earliest block\'s hour at the top, 6 px above it', () => {
    const blocks = [columnBlocks(items([{ startAt: at(2026, 12, 15, 15, 20), dueAt: at(2026, 12, 15, 16) }]), DAY), []];
    expect(gridScrollTop(blocks, 1152)).toBe(15 * 48 - 6);
    expect(gridScrollTop(blocks, 0)).toBe(15 * 48 - 6);
    expect(gridScrollTop(blocks, 2400)).toBe(15 * 100 - 6);
    expect(gridScrollTop([columnBlocks(items([{ startAt: at(2026, 12, 15, 0, 10), dueAt: at(2026, 12, 15, 1) }]), DAY)], 1152)).toBe(0);
    expect(gridScrollTop([[], []], 1152)).toBeNull();
  });

  test('an entry shows "start - due", as clocks on its own day', () => {
    const [sameDay, crossing, dueOnly] = items([
      { startAt: at(2026, 12, 15, 15), dueAt: at(2026, 12, 15, 16) },
      { startAt: at(2026, 12, 14, 22), dueAt: at(2026, 12, 15, 1) },
      { startAt: 0, dueAt: at(2026, 12, 15, 18) },
    ]);
    const now = new Date(2026, 11, 15, 10);
    expect(entryTimeText(sameDay!, now)).toBe('15:00 - 16:00');
    expect(entryTimeText(crossing!, now)).toBe('昨天 22:00 - 今天 01:00');
    expect(entryTimeText(dueOnly!, now)).toBe('18:00');
  });
});
