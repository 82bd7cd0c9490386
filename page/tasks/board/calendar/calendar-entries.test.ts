import { describe, expect, test } from 'vitest';
import { deriveBoardRows } from '../board-rows';
import { at, boardTask, NOW } from '../board-test-tasks';
import type { TaskRecord } from '../../task-record';
import { calendarItems } from './calendar-items';
import { serialOf } from './calendar-dates';
import { dayStrip, DAY_STRIP_ROWS, WEEK_STRIP_ROWS } from './day-strip';
import { monthCells } from './month-entries';

const items = (tasks: Partial<TaskRecord>[]) => calendarItems(deriveBoardRows(tasks.map((task, index) => boardTask({ id: `t${index}`, title: `任务${index}`, ...task }))));
const DAY = 86_400;

describe('a task\'s place in the calendar', () => {
  test.each([
    ['due date first', { startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 15, 8) }, '2026-12-15', false],
    ['the start date without a due', { startAt: at(2026, 12, 14, 9), dueAt: 0 }, '2026-12-14', false],
    ['exactly 24 hours is one day, shown on the due day', { startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 9) + DAY }, '2026-12-15', false],
    ['24 hours and a millisecond is multi-day', { startAt: at(2026, 12, 14, 9), dueAt: (at(2026, 12, 14, 9) * 1000 + DAY * 1000 + 1) as number }, '2026-12-15', true],
    ['a reversed span takes the earlier time as its start', { startAt: at(2026, 12, 18, 9), dueAt: at(2026, 12, 14, 9) }, '2026-12-14', true],
  ])('%s', (_name, times, dayText, multiDay) => {
    const [item] = items([times]);
    const [year, month, date] = dayText.split('-').map(Number);
    expect(item!.day).toBe(serialOf(new Date(year!, month! - 1, date!)));
    expect(item!.multiDay).toBe(multiDay);
  });

  test('a task with neither time is not shown', () => {
    expect(items([{ startAt: 0, dueAt: 0 }])).toEqual([]);
  });
});

describe('month entries', () => {
  const cellOf = (cells: ReturnType<typeof monthCells>, month: number, date: number) =>
    cells.find((cell) => cell.date.getMonth() === month - 1 && cell.date.getDate() === date)!;

  test('five entries on a day show three and hide two; four show all four', () => {
    const five = items(Array.from({ length: 5 }, (_, index) => ({ startAt: at(2026, 12, 10, 9 + index), dueAt: at(2026, 12, 10, 10 + index) })));
    const four = items(Array.from({ length: 4 }, (_, index) => ({ startAt: at(2026, 12, 11, 9 + index), dueAt: at(2026, 12, 11, 10 + index) })));
    const cells = monthCells(NOW, [...five, ...four], NOW);
    expect(cellOf(cells, 12, 10).shown.map((entry) => entry.item.row.id)).toEqual(['t0', 't1', 't2']);
    expect(cellOf(cells, 12, 10).hidden.map((entry) => entry.item.row.id)).toEqual(['t3', 't4']);
    expect(cellOf(cells, 12, 11).shown).toHaveLength(4);
    expect(cellOf(cells, 12, 11).hidden).toEqual([]);
  });

  test('a multi-day task draws a start, middle and end piece, clipped to the grid', () => {
    const cells = monthCells(NOW, items([{ startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 16, 18) }, { startAt: at(2026, 11, 20), dueAt: at(2026, 12, 1, 12) }]), NOW);
    const pieces = (date: number, month = 12) => cellOf(cells, month, date).shown.map((entry) => `${entry.item.row.id}:${entry.piece}`);
    expect([pieces(14), pieces(15), pieces(16), pieces(17)]).toEqual([['t0:start'], ['t0:middle'], ['t0:end'], []]);
    // The grid starts on Monday 30 November: the earlier task enters it as a middle piece.
    expect([pieces(30, 11), pieces(1)]).toEqual([['t1:middle'], ['t1:end']]);
  });

  test('a multi-day task keeps one row across the days of a week, whatever else those days hold', () => {
    // Mon 14 Dec: one task; Tue 15 – Thu 17: a three-day task; Wed 16: two more tasks; then a
    // two-day task from Thu 17 to Sun 20, which runs on below the three-day one.
    const cells = monthCells(
      NOW,
      items([
        { startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 14, 10) },
        { startAt: at(2026, 12, 16, 9), dueAt: at(2026, 12, 16, 10) },
        { startAt: at(2026, 12, 16, 11), dueAt: at(2026, 12, 16, 12) },
        { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 17, 18) },
        { startAt: at(2026, 12, 17, 12), dueAt: at(2026, 12, 20, 18) },
      ]),
      NOW,
    );
    const rows = (date: number) => cellOf(cells, 12, date).slots.map((entry) => (entry ? `${entry.item.row.id}:${entry.piece}` : '-'));
    expect([14, 15, 16, 17, 18, 20].map(rows)).toEqual([
      ['t0:single'],
      ['t3:start'],
      ['t3:middle', 't1:single', 't2:single'],
      ['t3:end', 't4:start'],
      ['-', 't4:middle'],
      ['-', 't4:end'],
    ]);
    // The next week starts afresh.
    expect(rows(21)).toEqual([]);
  });

  test('a crowded day hides the rows below the third; a day of four keeps all four even when the week pushes one lower', () => {
    const crowded = monthCells(
      NOW,
      items([
        { startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 16, 18) },
        ...Array.from({ length: 4 }, (_, index) => ({ startAt: at(2026, 12, 15, 9 + index), dueAt: at(2026, 12, 15, 10 + index) })),
      ]),
      NOW,
    );
    const day15 = cellOf(crowded, 12, 15);
    expect(day15.shown.map((entry) => entry.item.row.id)).toEqual(['t0', 't1', 't2']);
    expect(day15.hidden.map((entry) => entry.item.row.id)).toEqual(['t3', 't4']);

    // Four two-day tasks from Mon 14 fill Tuesday's top four rows, so the fifth, from Tue to Wed,
    // takes the fifth row: hidden on the crowded Tuesday, on Wednesday's first row.
    const pushed = monthCells(
      NOW,
      items([
        ...Array.from({ length: 4 }, () => ({ startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 15, 18) })),
        { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 16, 18) },
      ]),
      NOW,
    );
    expect(cellOf(pushed, 12, 15).hidden.map((entry) => entry.item.row.id)).toEqual(['t3', 't4']);
    expect(cellOf(pushed, 12, 16).slots.map((entry) => `${entry?.item.row.id}:${entry?.piece}`)).toEqual(['t4:end']);
  });

  test('other months are muted and today is marked', () => {
    const cells = monthCells(NOW, [], NOW);
    expect(cells[0]!.inMonth).toBe(false);
    expect(cells.filter((cell) => cell.today).map((cell) => cell.date.getDate())).toEqual([15]);
  });
});

describe('the 跨天 strip', () => {
  const monday = serialOf(new Date(2026, 11, 14));

  test('sorted by first visible day, then longer span, then title in Chinese collation; columns clamped', () => {
    const strip = dayStrip(
      items([
        { title: '乙', startAt: at(2026, 12, 16), dueAt: at(2026, 12, 18) },
        { title: '甲', startAt: at(2026, 12, 16), dueAt: at(2026, 12, 18) },
        { title: '长', startAt: at(2026, 12, 16), dueAt: at(2026, 12, 25) },
        { title: '早', startAt: at(2026, 12, 1), dueAt: at(2026, 12, 15, 12) },
        { title: '单日', startAt: at(2026, 12, 16, 9), dueAt: at(2026, 12, 16, 10) },
        { title: '下周', startAt: at(2026, 12, 21, 9), dueAt: at(2026, 12, 23) },
      ]),
      monday,
      7,
      WEEK_STRIP_ROWS,
    );
    expect(strip.rows.map((row) => [row.item.row.title, row.firstColumn, row.lastColumn])).toEqual([
      ['早', 1, 2],
      ['长', 3, 7],
      ['甲', 3, 5],
      ['乙', 3, 5],
    ]);
    expect(strip.shown).toHaveLength(3);
    expect(strip.more).toBe(1);
  });

  test.each([
    [0, WEEK_STRIP_ROWS, 0],
    [2, WEEK_STRIP_ROWS, 0],
    [5, WEEK_STRIP_ROWS, 2],
    [1, DAY_STRIP_ROWS, 0],
    [6, DAY_STRIP_ROWS, 4],
  ])('%i multi-day tasks with %i rows shown give the badge +%i', (count, rows, more) => {
    const strip = dayStrip(
      items(Array.from({ length: count }, (_, index) => ({ startAt: at(2026, 12, 14, index), dueAt: at(2026, 12, 17) }))),
      monday + 1,
      rows === WEEK_STRIP_ROWS ? 7 : 1,
      rows,
    );
    expect(strip.more).toBe(more);
    expect(strip.shown).toHaveLength(Math.min(count, rows));
  });
});
