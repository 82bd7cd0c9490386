import { describe, expect, test } from 'vitest';
import { at } from '../board-test-tasks';
import { barGeometry, barSpan, durationText, subtaskSpan, todayLine, todayScrollLeft, type BarSpan } from './gantt-bars';
import { ganttRange } from './gantt-scale';

const OPENED = new Date(2026, 11, 15, 10);
const DAY_MS = 86_400_000;
const ms = (seconds: number) => seconds * 1000;
const seeds = { ganttStart: 30, ganttSpan: 14 };

describe('gantt bars', () => {
  test.each([
    ['both times', { startAt: at(2026, 12, 15, 9), dueAt: at(2026, 12, 16, 9) }, [ms(at(2026, 12, 15, 9)), ms(at(2026, 12, 16, 9))], false],
    ['reversed times are swapped', { startAt: at(2026, 12, 16, 9), dueAt: at(2026, 12, 15, 9) }, [ms(at(2026, 12, 15, 9)), ms(at(2026, 12, 16, 9))], false],
    ['only a start: round(14 / 4) = 4 days', { startAt: at(2026, 12, 15, 9), dueAt: 0 }, [ms(at(2026, 12, 15, 9)), ms(at(2026, 12, 19, 9))], true],
    ['no times: today + (30 mod 24) days, 4 days long', { startAt: 0, dueAt: 0 }, [ms(at(2026, 12, 21)), ms(at(2026, 12, 25))], true],
  ])('span with %s', (_name, times, [start, end], placed) => {
    expect(barSpan({ ...seeds, ...times }, OPENED)).toEqual({ start, end, placed });
  });

  test('a seeded length is at least one day', () => {
    const span = barSpan({ startAt: at(2026, 12, 15, 9), dueAt: 0, ganttStart: 0, ganttSpan: 1 }, OPENED);
    expect(span.end - span.start).toBe(DAY_MS);
  });

  const week = ganttRange('week', OPENED);
  test.each([
    ['inside the range', [at(2026, 12, 13), at(2026, 12, 14)], { hidden: false, left: 140, width: 140, short: false }],
    ['clipped at the start', [at(2026, 12, 1), at(2026, 12, 13)], { hidden: false, left: 0, width: 140, short: false }],
    ['clipped at the end', [at(2026, 12, 18), at(2027, 1, 5)], { hidden: false, left: 840, width: 140, short: false }],
    ['ending at the range start is hidden', [at(2026, 12, 1), at(2026, 12, 12)], { hidden: true }],
    ['starting at the range end is hidden', [at(2026, 12, 19), at(2026, 12, 20)], { hidden: true }],
    ['a five-minute task is 10 px and short', [at(2026, 12, 15, 9), at(2026, 12, 15, 9, 5)], { hidden: false, left: 472.5, width: 10, short: true }],
    ['a seven-hour task is rounded to 0.1 px and short', [at(2026, 12, 15, 9), at(2026, 12, 15, 16)], { hidden: false, left: 472.5, width: 40.8, short: true }],
  ])('geometry %s', (_name, [start, end], geometry) => {
    expect(barGeometry({ start: ms(start!), end: ms(end!) }, week)).toEqual(geometry);
  });

  const span = (minutes: number): BarSpan => ({ start: 0, end: minutes * 60_000, placed: false });
  test.each([
    [4, '5分钟'],
    [59, '59分钟'],
    [60, '1小时'],
    [90, '1小时30分钟'],
    [36 * 60, '2天'],
    [24 * 60, '1天'],
  ])('%i minutes read %s', (minutes, text) => {
    expect(durationText(span(minutes))).toBe(text);
  });

  test('a missing time reads 1天', () => {
    expect(durationText({ start: 0, end: 5 * DAY_MS, placed: true })).toBe('1天');
  });

  test('subtask bars start a day or more after the task\'s start day and last about its length', () => {
    const task: BarSpan = { start: ms(at(2026, 12, 15, 9)), end: ms(at(2026, 12, 17, 18)), placed: false };
    const bars = [0, 1, 2, 5].map((index) => subtaskSpan(task, index));
    expect(bars.map((bar) => (bar.start - ms(at(2026, 12, 15))) / DAY_MS)).toEqual([1, 2, 3, 3]);
    expect(bars.map((bar) => (bar.end - bar.start) / DAY_MS)).toEqual([2, 2, 2, 2]);
    expect(subtaskSpan({ start: 0, end: 20 * DAY_MS, placed: false }, 0).end - subtaskSpan({ start: 0, end: 20 * DAY_MS, placed: false }, 0).start).toBe(4 * DAY_MS);
    expect(subtaskSpan({ start: 0, end: 60_000, placed: false }, 0).end - subtaskSpan({ start: 0, end: 60_000, placed: false }, 0).start).toBe(DAY_MS);
  });

  test('the today line sits at now, is hidden outside the range, and the opening scroll stops 24 px before it', () => {
    const line = todayLine(OPENED.getTime(), week);
    expect(line).toBeCloseTo(3 * 140 + (10 / 24) * 140, 5);
    expect(todayScrollLeft(line)).toBeCloseTo(line! - 24, 5);
    expect(todayLine(ms(at(2026, 12, 19)), week)).toBeNull();
    expect(todayLine(ms(at(2026, 12, 11)), week)).toBeNull();
    expect(todayScrollLeft(10)).toBe(0);
  });
});
