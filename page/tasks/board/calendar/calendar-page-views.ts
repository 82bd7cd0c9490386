// The page views the calendar's modes report when the user switches between them.
import type { CalendarMode } from './calendar-dates';

export const CALENDAR_PAGE_VIEWS: Record<CalendarMode, { name: string; path: string; title: string }> = {
  month: { name: 'CalendarMonthView', path: '/tasks/calendar/month', title: '日历月视图' },
  week: { name: 'CalendarWeekView', path: '/tasks/calendar/week', title: '日历周视图' },
  day: { name: 'CalendarDayView', path: '/tasks/calendar/day', title: '日历日视图' },
};
