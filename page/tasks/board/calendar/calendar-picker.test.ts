import { describe, expect, test } from 'vitest';
import { pickedDayText, pickerDays, pickerMonthLabel, pickerWeeks, placePicker } from './calendar-picker';

describe('the date picker', () => {
  test('seven weeks from three before to three after the shown one', () => {
    const weeks = pickerWeeks(new Date(2026, 11, 17));
    expect(weeks.map((week) => week.label)).toEqual([
      '第48周 11月23日-11月29日',
      '第49周 11月30日-12月6日',
      '第50周 12月7日-12月13日',
      '第51周 12月14日-12月20日',
      '第52周 12月21日-12月27日',
      '第53周 12月28日-1月3日',
      '第1周 1月4日-1月10日',
    ]);
    expect(weeks.filter((week) => week.current).map((week) => week.label)).toEqual(['第51周 12月14日-12月20日']);
  });

  test('the day grid is Sunday first, 42 days, marking the chosen day and today', () => {
    const days = pickerDays(2026, 11, new Date(2026, 11, 20), new Date(2026, 11, 15, 10));
    expect(days).toHaveLength(42);
    expect(days[0]!.date.getDay()).toBe(0);
    expect([days[0]!.label, days[0]!.inMonth]).toEqual(['29', false]);
    expect(days.filter((day) => day.selected).map((day) => day.label)).toEqual(['20']);
    expect(days.filter((day) => day.today).map((day) => day.label)).toEqual(['15']);
    expect(pickerMonthLabel(2026, 11)).toBe('2026年 12月');
    expect(pickedDayText(new Date(2026, 11, 20, 15))).toBe('已选择12月20日 周日');
  });

  test.each([
    ['month', { left: 100, bottom: 40 }, { left: 100, top: 48, width: 252, height: 320 }],
    ['week', { left: 900, bottom: 40 }, { left: 1000 - 252 - 14, top: 48, width: 252, height: 360 }],
    ['day', { left: 0, bottom: 40 }, { left: 14, top: 48, width: 324, height: 360 }],
  ] as const)('placed under the title in %s mode, 14 px inside the panel', (mode, title, place) => {
    expect(placePicker(title, { width: 1000, height: 600 }, mode)).toEqual(place);
  });
});
