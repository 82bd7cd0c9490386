import { effectScope, nextTick, ref } from 'vue';
import { describe, expect, test, vi } from 'vitest';
import { deriveBoardRows } from '../board-rows';
import { at, boardTask } from '../board-test-tasks';
import type { TaskRecord } from '../../task-record';
import { serialOf } from './calendar-dates';
import { itemsWithOccurrences, shownRange, type OccurrenceTimes } from './calendar-occurrences';
import { useCalendarOccurrences, type OccurrenceLoader } from './use-calendar-occurrences';

const rows = (tasks: Partial<TaskRecord>[]) => deriveBoardRows(tasks.map((task, index) => boardTask({ id: `t${index}`, title: `任务${index}`, ...task })));
const HOUR = 3600;
const daily = (day: number) => ({ start_at: at(2026, 12, day, 9), due_at: at(2026, 12, day, 9) + HOUR, occurrence_at: at(2026, 12, day, 9) });

describe('the days a mode shows', () => {
  test.each([
    ['month', new Date(2026, 11, 15), new Date(2026, 10, 30), new Date(2027, 0, 11)],
    ['week', new Date(2026, 11, 15), new Date(2026, 11, 14), new Date(2026, 11, 21)],
    ['day', new Date(2026, 11, 15), new Date(2026, 11, 15), new Date(2026, 11, 16)],
  ] as const)('%s', (mode, anchor, from, to) => {
    expect(shownRange(mode, anchor)).toEqual({ from: from.getTime() / 1000, to: to.getTime() / 1000 });
  });
});

describe('occurrences among the shown tasks', () => {
  test('follow their task in time order, the one at the task\'s own time not drawn twice, on their own days', () => {
    const board = rows([
      { title: '晨会', repeatType: 'daily', startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 10) },
      { title: '普通', startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 15, 10) },
    ]);
    const found = new Map<string, OccurrenceTimes[]>([['t0', [daily(16), daily(14), daily(15)]]]);
    const items = itemsWithOccurrences(board, found);
    expect(items.map((item) => [item.key, item.row.id, item.day])).toEqual([
      ['t0', 't0', serialOf(new Date(2026, 11, 14))],
      [`t0@${at(2026, 12, 15, 9)}`, 't0', serialOf(new Date(2026, 11, 15))],
      [`t0@${at(2026, 12, 16, 9)}`, 't0', serialOf(new Date(2026, 11, 16))],
      ['t1', 't1', serialOf(new Date(2026, 11, 15))],
    ]);
  });

  test('a task that no longer repeats shows once, whatever answer is still kept for it', () => {
    const board = rows([{ startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 10) }]);
    expect(itemsWithOccurrences(board, new Map([['t0', [daily(15)]]])).map((item) => item.key)).toEqual(['t0']);
  });
});

describe('loading occurrences', () => {
  const settle = async () => {
    for (let round = 0; round < 5; round += 1) await nextTick();
  };

  test('asks only for repeating tasks, keeps answers per range, and keeps the rest when one request fails', async () => {
    const board = rows([
      { repeatType: 'daily', startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 10) },
      { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 15, 10) },
      { repeatType: 'weekly', startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 10) },
    ]);
    const load = vi.fn<OccurrenceLoader>(async (taskId) => {
      if (taskId === 't2') throw new Error('offline');
      return [daily(15)];
    });
    const scope = effectScope();
    const rangeRef = ref({ from: 100, to: 200 });
    const found = scope.run(() => useCalendarOccurrences(() => board, () => rangeRef.value, load))!;
    await settle();
    expect(load.mock.calls).toEqual([
      ['t0', { start_at: 100, end_at: 200 }],
      ['t2', { start_at: 100, end_at: 200 }],
    ]);
    expect([...found.value.keys()]).toEqual(['t0']);

    rangeRef.value = { from: 200, to: 300 };
    await settle();
    rangeRef.value = { from: 100, to: 200 };
    await settle();
    // Back on the first range only the failed task is asked again.
    expect(load.mock.calls.map(([taskId, asked]) => `${taskId}:${asked.start_at}`)).toEqual(['t0:100', 't2:100', 't0:200', 't2:200', 't2:100']);
    scope.stop();
  });

  test('an answer for a range the calendar has left is dropped', async () => {
    const board = rows([{ repeatType: 'daily', startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 10) }]);
    const pending: ((value: OccurrenceTimes[]) => void)[] = [];
    const load: OccurrenceLoader = () => new Promise((resolve) => pending.push(resolve));
    const rangeRef = ref({ from: 100, to: 200 });
    const scope = effectScope();
    const found = scope.run(() => useCalendarOccurrences(() => board, () => rangeRef.value, load))!;
    await settle();
    rangeRef.value = { from: 200, to: 300 };
    await settle();
    pending[0]!([daily(14)]);
    await settle();
    expect(found.value.size).toBe(0);
    pending[1]!([daily(21)]);
    await settle();
    expect(found.value.get('t0')).toEqual([daily(21)]);
    scope.stop();
  });
});
