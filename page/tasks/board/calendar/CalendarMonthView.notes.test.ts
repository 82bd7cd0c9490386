import { mount } from '@vue/test-utils';
import { describe, expect, it } from 'vitest';
import { calendarCellBadge, calendarCellNote, calendarDayTitle } from '../../chinese-calendar';
import CalendarMonthView from './CalendarMonthView.vue';
import CalendarWeekView from './CalendarWeekView.vue';

describe('the Chinese calendar in the month and week views', () => {
  const month = mount(CalendarMonthView, {
    props: { anchor: new Date(2026, 9, 1), now: new Date(2026, 9, 15, 9), items: [], cellNote: calendarCellNote, cellBadge: calendarCellBadge },
  });
  const cell = (day: string) => month.find(`[data-calendar-day="${day}"] .month-cell__head`);

  it.each([
    ['10-1', '国庆节', '休'],
    ['10-7', '国庆节', '休'],
    ['10-10', '九月', '班'],
    ['9-28', '十八', null],
    ['10-18', '重阳节', null],
    ['10-12', '初三', null],
  ])('October 2026, %s: %s %s', (day, note, badge) => {
    expect(cell(day).find('.month-cell__note').text()).toBe(note);
    const mark = cell(day).find('[data-calendar-badge]');
    expect(mark.exists() ? mark.text() : null).toBe(badge);
    expect(cell(day).attributes('title')).toBe(note);
  });

  it('gives each week day header the same line as its tooltip', () => {
    const week = mount(CalendarWeekView, {
      props: { anchor: new Date(2026, 9, 5), now: new Date(2026, 9, 5, 9), items: [], dayTitle: calendarDayTitle },
    });
    expect(week.findAll('.week-view__day').map((day) => day.attributes('title'))).toEqual([
      '国庆节（休）', '国庆节（休）', '国庆节（休）', '寒露', '廿九', '九月（班）', '初二',
    ]);
  });
});
