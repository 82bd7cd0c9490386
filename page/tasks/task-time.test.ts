import { describe, expect, it } from 'vitest';
import { formatTaskClock, formatTaskDate, formatTaskTime, type DateMode } from './time-display';
import { isCrossDay, isOnDay, overlapsDay, timeSpan, toMilliseconds } from './time-helpers';
import { parseTaskTime } from './time-parsing';

const local = (year: number, month: number, day: number, hour = 0, minute = 0) =>
  Math.floor(new Date(year, month - 1, day, hour, minute).getTime() / 1000);

describe('time helpers', () => {
  const day = new Date(2027, 2, 12);
  it('reads values above 10^10 as milliseconds', () => {
    expect(toMilliseconds(1_800_000_000)).toBe(1_800_000_000_000);
    expect(toMilliseconds(1_800_000_000_000)).toBe(1_800_000_000_000);
    expect(toMilliseconds(0)).toBeNull();
  });
  it.each([
    [local(2027, 3, 12), true],
    [local(2027, 3, 12, 23, 59), true],
    [local(2027, 3, 13), false],
    [local(2027, 3, 12) * 1000, true],
  ])('%s is on the day: %s', (value, expected) => expect(isOnDay(value, day)).toBe(expected));
  it.each([
    [local(2027, 3, 11, 20), local(2027, 3, 12), true, false],
    [local(2027, 3, 13), local(2027, 3, 10), true, true],
    [local(2027, 3, 13), local(2027, 3, 14), false, false],
    [local(2027, 3, 12, 8), null, false, false],
  ])('%s..%s overlaps %s, crosses days %s', (start, end, overlaps, crosses) => {
    expect(overlapsDay(start, end, day)).toBe(overlaps);
    expect(isCrossDay(start, end, day)).toBe(crosses);
  });
  it('a span is ordered and knows its day serials', () => {
    const span = timeSpan(local(2027, 3, 14, 10), local(2027, 3, 12, 9))!;
    expect(span.endSerial - span.startSerial).toBe(2);
    expect(span.multiDay).toBe(true);
    expect(timeSpan(local(1970, 1, 2), local(1970, 1, 2, 1))?.startSerial).toBe(1);
  });
});

describe('time display', () => {
  // A Wednesday close to the end of the year: the week runs from Mon 28 Dec 2026 to Sun 3 Jan 2027.
  const now = new Date(2026, 11, 30, 12);
  it.each([
    [local(2026, 12, 30, 9, 5), '今天 09:05'],
    [local(2026, 12, 31, 18), '明天 18:00'],
    [local(2027, 1, 1, 8), '后天 08:00'],
    [local(2026, 12, 29, 8), '昨天 08:00'],
    [local(2026, 12, 28, 8), '前天 08:00'],
    [local(2027, 1, 3, 8), '周日 08:00'],
    [local(2027, 1, 5, 8), '2027年1月5日 08:00'],
    [local(2026, 12, 20, 8), '12月20日 08:00'],
  ])('relative %s reads %s', (seconds, expected) => expect(formatTaskTime(seconds, { now })).toBe(expected));
  it.each([
    ['monthDay', local(2027, 1, 5), '2027年1月5日'],
    ['monthDay', local(2026, 3, 5), '3月5日'],
    ['full', local(2026, 3, 5), '2026年3月5日'],
    ['iso', local(2026, 3, 5), '2026-03-05'],
    ['dot', local(2026, 3, 5), '03.05'],
    ['dot', local(2027, 3, 5), '2027.03.05'],
    ['none', local(2027, 3, 5), ''],
  ] as Array<[DateMode, number, string]>)('%s of %s reads %s', (dateMode, seconds, expected) =>
    expect(formatTaskTime(seconds, { dateMode, timeMode: 'none', now })).toBe(expected),
  );
  it('shows the fallback for absent values and the variants', () => {
    expect(formatTaskTime(null)).toBe('未设置');
    expect(formatTaskTime(-1, { fallback: '—' })).toBe('—');
    expect(formatTaskDate(local(2027, 1, 2, 7), now)).toBe('周六');
    expect(formatTaskClock(local(2027, 1, 2, 7, 3))).toBe('07:03');
    expect(formatTaskClock(0)).toBe('');
    expect(formatTaskTime(local(2027, 3, 5), { dateMode: 'dot', showYearOnCross: false, timeMode: 'none', now })).toBe('03.05');
  });
});

describe('time parsing', () => {
  // Wednesday 17 March 2027, 10:00.
  const now = new Date(2027, 2, 17, 10);
  it.each([
    [null, 'start', null],
    ['', 'start', null],
    ['未设置', 'due', null],
    [1_800_000_000, 'start', 1_800_000_000],
    ['1800000000000', 'start', 1_800_000_000],
    ['2027-03-12 15:00', 'start', local(2027, 3, 12, 15)],
    ['2027-03-12T15:00:00+08:00', 'start', Date.UTC(2027, 2, 12, 7) / 1000],
    ['2027-03-12T07:00:00Z', 'start', Date.UTC(2027, 2, 12, 7) / 1000],
    ['2027-03-12', 'due', local(2027, 3, 12, 18)],
    ['1999-03-12', 'start', local(1999, 3, 12, 9)],
    ['周三下午3点', 'start', local(2027, 3, 24, 15)],
    ['周四', 'start', local(2027, 3, 18, 9)],
    ['本周一', 'start', local(2027, 3, 22, 9)],
    ['下周五上午9:30', 'start', local(2027, 3, 26, 9, 30)],
    ['周六 3', 'start', local(2027, 3, 20, 9)],
    ['中午12点', 'start', local(2027, 3, 17, 12)],
    ['中午1点', 'start', local(2027, 3, 17, 13)],
    ['明天', 'due', local(2027, 3, 18, 18)],
    ['明日凌晨2点', 'start', local(2027, 3, 18, 2)],
    ['大前天', 'start', local(2027, 3, 14, 9)],
    ['后天晚上8点半', 'start', local(2027, 3, 19, 20, 30)],
    ['今晚10点', 'due', local(2027, 3, 17, 22)],
    ['明早7点', 'start', local(2027, 3, 18, 7)],
    ['明晚', 'due', local(2027, 3, 18, 18)],
    ['3月1日', 'start', local(2028, 3, 1, 9)],
    ['3月20号 10点15分', 'start', local(2027, 3, 20, 10, 15)],
    ['2027年5月1日 9pm', 'start', local(2027, 5, 1, 9)],
    ['2027/5/1 9点pm', 'start', local(2027, 5, 1, 21)],
  ] as const)('%j as %s', (value, kind, expected) => expect(parseTaskTime(value, kind, now)).toBe(expected));
});
