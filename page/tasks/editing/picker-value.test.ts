import { describe, expect, test } from 'vitest';
import { monthGrid, readPickerValue, type PickerStart } from './picker-value';
import { pickerResult, type PickerTarget } from './time-picker-result';

// Wednesday 2026-03-18, 10:00 local time.
const WEDNESDAY = new Date(2026, 2, 18, 10, 0);
const SUNDAY = new Date(2026, 2, 22, 10, 0);
const MONDAY = new Date(2026, 2, 23, 10, 0);
const day = (year: number, month: number, date: number) => ({ year, month, day: date });
const start = (date: ReturnType<typeof day>, hour = 9, minute = 30, hasTime = false): PickerStart => ({ date, hour, minute, hasTime });

describe('what the picker opens on', () => {
  test.each([
    ['今天', WEDNESDAY, start(day(2026, 3, 18))],
    ['昨天', WEDNESDAY, start(day(2026, 3, 17))],
    ['前天', WEDNESDAY, start(day(2026, 3, 16))],
    ['明天 18:00', WEDNESDAY, start(day(2026, 3, 19), 18, 0, true)],
    ['后天', WEDNESDAY, start(day(2026, 3, 20))],
    ['2027年1月5日 08:15', WEDNESDAY, start(day(2027, 1, 5), 8, 15, true)],
    ['2026-4-9', WEDNESDAY, start(day(2026, 4, 9))],
    ['5月1日', WEDNESDAY, start(day(2026, 5, 1))],
    ['周一', WEDNESDAY, start(day(2026, 3, 16))],
    ['周五 14:30', WEDNESDAY, start(day(2026, 3, 20), 14, 30, true)],
    // Sunday ends the Monday-based week, whichever day it is read on.
    ['周日', SUNDAY, start(day(2026, 3, 22))],
    ['周天', SUNDAY, start(day(2026, 3, 22))],
    ['周日', MONDAY, start(day(2026, 3, 29))],
    ['周天', MONDAY, start(day(2026, 3, 29))],
    // Dates that cannot exist are no date: today, never the next month.
    ['2月30日', WEDNESDAY, start(day(2026, 3, 18))],
    ['2025-13-01', WEDNESDAY, start(day(2026, 3, 18))],
    ['2026年2月29日', WEDNESDAY, start(day(2026, 3, 18))],
    ['随便什么', WEDNESDAY, start(day(2026, 3, 18))],
    ['25:00', WEDNESDAY, start(day(2026, 3, 18))],
  ])('%s', (text, now, expected) => {
    expect(readPickerValue(text, false, now)).toEqual(expected);
  });

  test('a number is Unix seconds with its own time', () => {
    const seconds = new Date(2026, 5, 2, 7, 45).getTime() / 1000;
    expect(readPickerValue(seconds, false, WEDNESDAY)).toEqual(start(day(2026, 6, 2), 7, 45, true));
  });

  test.each([
    ['2026-06-01', start(day(2026, 6, 1))],
    ['2026-6-1', start(day(2026, 3, 18))],
    ['明天', start(day(2026, 3, 18))],
    ['2026-02-30', start(day(2026, 3, 18))],
  ])('date only reads nothing but YYYY-MM-DD: %s', (text, expected) => {
    expect(readPickerValue(text, true, WEDNESDAY)).toEqual(expected);
  });
});

describe('the month grid', () => {
  test('42 days from the Sunday on or before the 1st', () => {
    const grid = monthGrid(2026, 3);
    expect(grid).toHaveLength(42);
    // 2026-03-01 is a Sunday.
    expect([grid[0]!.key, grid[41]!.key]).toEqual(['2026-03-01', '2026-04-11']);
    expect(monthGrid(2026, 4)[0]!.key).toBe('2026-03-29');
    expect(grid.filter((entry) => entry.inMonth)).toHaveLength(31);
  });
});

describe('what the picker reports', () => {
  const target = (fields: Partial<PickerTarget>): PickerTarget => ({ id: 'x', value: null, kind: '开始', dateOnly: false, ...fields });
  const at = (hour: number, minute: number) => new Date(2026, 5, 1, hour, minute).getTime() / 1000;

  test.each([
    ['a date-only end without a time gives 23:59', target({ kind: '结束', dateOnly: true }), null, { kind: 'pick', seconds: at(23, 59) }],
    ['a start without a time gives 00:00', target({}), null, { kind: 'pick', seconds: at(0, 0) }],
    ['the chosen time', target({}), { hour: 9, minute: 5 }, { kind: 'pick', seconds: at(9, 5) }],
    ['a start after its end is refused', target({ peerValue: at(8, 0), peerKind: '结束' }), { hour: 9, minute: 0 }, { kind: 'refuse', text: '开始时间不能大于结束时间' }],
    ['an end before its start is refused', target({ kind: '结束', peerValue: at(10, 0), peerKind: '开始' }), { hour: 9, minute: 0 }, { kind: 'refuse', text: '开始时间不能大于结束时间' }],
    ['an end after its start', target({ kind: '结束', peerValue: at(8, 0), peerKind: '开始' }), { hour: 9, minute: 0 }, { kind: 'pick', seconds: at(9, 0) }],
  ])('%s', (_case, picker, time, expected) => {
    expect(pickerResult(picker, day(2026, 6, 1), time, WEDNESDAY)).toEqual(expected);
  });
});
