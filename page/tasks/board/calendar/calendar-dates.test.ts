import { describe, expect, test } from 'vitest';
import {
  addMonths,
  calendarTitle,
  isoWeekNumber,
  monthGridDays,
  panelLabel,
  stepAnchor,
  weekColumnLabel,
  weekDays,
  type CalendarMode,
} from './calendar-dates';

const day = (year: number, month: number, date: number) => new Date(year, month - 1, date);
const iso = (date: Date) => `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;

describe('calendar arithmetic', () => {
  test.each([
    ['Monday 2024-12-30 belongs to the first week of 2025', day(2024, 12, 30), 1],
    ['Monday 2020-12-28 is the 53rd week of 2020', day(2020, 12, 28), 53],
    ['Sunday 2021-01-03 still lies in week 53 of 2020', day(2021, 1, 3), 53],
    ['Monday 2021-01-04 starts week 1 of 2021', day(2021, 1, 4), 1],
    ['a Tuesday in the middle of 2026', day(2026, 12, 15), 51],
  ])('ISO week: %s', (_name, date, week) => {
    expect(isoWeekNumber(date)).toBe(week);
  });

  test('the month grid has 42 days from the Monday on or before the 1st', () => {
    const cells = monthGridDays(day(2026, 12, 15));
    expect(cells).toHaveLength(42);
    expect(iso(cells[0]!)).toBe('2026-11-30');
    expect(iso(cells[41]!)).toBe('2027-1-10');
    // A month starting on a Monday starts its grid on the 1st.
    expect(iso(monthGridDays(day(2026, 6, 20))[0]!)).toBe('2026-6-1');
  });

  test('weeks run Monday to Sunday', () => {
    expect(weekDays(day(2026, 12, 20)).map(iso)).toEqual(['2026-12-14', '2026-12-15', '2026-12-16', '2026-12-17', '2026-12-18', '2026-12-19', '2026-12-20']);
  });

  test.each<[CalendarMode, Date, string]>([
    ['month', day(2026, 12, 15), '2026年12月'],
    ['week', day(2026, 12, 15), '第51周 12月14日-12月20日'],
    ['week', day(2024, 12, 31), '第1周 12月30日-1月5日'],
    ['day', day(2026, 12, 15), '12月15日 周二'],
    ['day', day(2026, 12, 20), '12月20日 周日'],
  ])('the %s title', (mode, anchor, title) => {
    expect(calendarTitle(mode, anchor)).toBe(title);
    expect(panelLabel(mode, anchor)).toBe(`${title}任务日历`);
  });

  test('week column headers', () => {
    expect(weekDays(day(2026, 12, 15)).map(weekColumnLabel)).toEqual([
      '12/14 周一',
      '12/15 周二',
      '12/16 周三',
      '12/17 周四',
      '12/18 周五',
      '12/19 周六',
      '12/20 周日',
    ]);
  });

  test.each<[CalendarMode, Date, -1 | 1, string]>([
    ['month', day(2026, 12, 15), 1, '2027-1-15'],
    ['month', day(2027, 1, 31), 1, '2027-2-28'],
    ['month', day(2027, 3, 31), -1, '2027-2-28'],
    ['week', day(2026, 12, 29), 1, '2027-1-5'],
    ['day', day(2026, 12, 31), 1, '2027-1-1'],
    ['day', day(2027, 3, 1), -1, '2027-2-28'],
  ])('a %s step', (mode, anchor, direction, expected) => {
    expect(iso(stepAnchor(mode, anchor, direction))).toBe(expected);
  });

  test('adding months keeps the day inside the month, leap years included', () => {
    expect(iso(addMonths(day(2028, 1, 31), 1))).toBe('2028-2-29');
  });
});
