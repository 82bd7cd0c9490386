import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { parseTaskTime, type TimeKind } from './time-parsing';

// Local times are what the texts name, so the zone is fixed for the whole file.
const previousZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Asia/Shanghai';
});
afterAll(() => {
  process.env.TZ = previousZone;
});

const local = (year: number, month: number, day: number, hour = 0, minute = 0) =>
  Math.floor(new Date(year, month - 1, day, hour, minute).getTime() / 1000);

// Saturday 13 March 2027, 10:00.
const saturday = () => new Date(2027, 2, 13, 10, 0);

describe('time texts the assistant writes', () => {
  it.each<[string, TimeKind, () => Date, [number, number, number, number, number]]>([
    ['周六 15:00', 'start', saturday, [2027, 3, 20, 15, 0]],
    ['下周六 15:00', 'start', saturday, [2027, 3, 20, 15, 0]],
    ['周日 09:00', 'start', saturday, [2027, 3, 14, 9, 0]],
    ['今晚10点', 'start', saturday, [2027, 3, 13, 22, 0]],
    ['今晚十点', 'start', saturday, [2027, 3, 13, 22, 0]],
    ['明天下午三点', 'start', saturday, [2027, 3, 14, 15, 0]],
    ['明早九点半', 'start', saturday, [2027, 3, 14, 9, 30]],
    ['十点半', 'start', saturday, [2027, 3, 13, 10, 30]],
    ['下午两点十五分', 'start', saturday, [2027, 3, 13, 14, 15]],
    ['凌晨三点', 'start', saturday, [2027, 3, 13, 3, 0]],
    ['中午12点', 'start', saturday, [2027, 3, 13, 12, 0]],
    ['周三点评', 'due', saturday, [2027, 3, 17, 18, 0]],
    ['3月1日', 'start', () => new Date(2027, 2, 2, 8, 0), [2028, 3, 1, 9, 0]],
    ['2025-05-03', 'start', saturday, [2025, 5, 3, 9, 0]],
    ['2025-05-03', 'due', saturday, [2025, 5, 3, 18, 0]],
    ['明天', 'due', saturday, [2027, 3, 14, 18, 0]],
  ])('%s (%s)', (text, kind, now, expected) => {
    expect(parseTaskTime(text, kind, now())).toBe(local(...expected));
  });

  it.each([
    [null, null],
    ['', null],
    ['未设置', null],
    [1_800_000_000, 1_800_000_000],
    [1_800_000_000_000, 1_800_000_000],
    ['1800000000', 1_800_000_000],
  ])('%j reads as %j', (value, expected) => {
    expect(parseTaskTime(value, 'start', saturday())).toBe(expected);
  });
});
