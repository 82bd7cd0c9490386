import { describe, expect, it } from 'vitest';
// The computer's zone must not move the calendar: run these in a zone far from UTC+8.
process.env.TZ = 'America/New_York';

import { dateOfInstant, dayStartMs, headerText, monthLabel, pickerDays, shiftDate, shiftMonth, zonedHour } from './today-calendar';

describe('the today calendar (UTC+8)', () => {
  it.each([
    // 2026-06-01 00:00 in UTC+8 is 2026-05-31 16:00 UTC.
    [Date.UTC(2026, 4, 31, 16, 0), '2026-06-01'],
    [Date.UTC(2026, 4, 31, 15, 59, 59), '2026-05-31'],
    [Date.UTC(2026, 11, 31, 17, 0), '2027-01-01'],
  ])('the instant %d lies on %s', (instant, date) => expect(dateOfInstant(instant)).toBe(date));

  it('starts a day 8 hours before UTC midnight and shifts across months and years', () => {
    expect(dayStartMs('2026-06-01')).toBe(Date.UTC(2026, 4, 31, 16));
    expect(shiftDate('2026-06-01', -1)).toBe('2026-05-31');
    expect(shiftDate('2026-12-31', 1)).toBe('2027-01-01');
    expect(zonedHour(Date.UTC(2026, 4, 31, 23, 30))).toBe(7);
  });

  it('writes the header and month label, whatever zone the computer runs in', () => {
    expect(new Date(Date.UTC(2026, 4, 31, 16, 30)).getHours()).toBe(12);
    expect(headerText('2026-06-01')).toBe('6月1日 · 星期一');
    expect(headerText('2026-06-07')).toBe('6月7日 · 星期日');
    expect(headerText(dateOfInstant(Date.UTC(2026, 4, 31, 16, 30)))).toBe('6月1日 · 星期一');
    expect(monthLabel(2026, 6)).toBe('2026年6月');
  });

  it('lays a month out in whole weeks from Monday', () => {
    const days = pickerDays(2026, 6, '2026-06-03', '2026-06-10');
    // June 2026 starts on a Monday and ends on a Tuesday.
    expect(days).toHaveLength(35);
    expect(days[0]).toEqual({ value: '2026-06-01', label: 1, muted: false, selected: false, today: false });
    expect(days.at(-1)).toMatchObject({ value: '2026-07-05', muted: true });
    expect(days.filter((day) => day.selected).map((day) => day.value)).toEqual(['2026-06-03']);
    expect(days.filter((day) => day.today).map((day) => day.value)).toEqual(['2026-06-10']);
    expect(pickerDays(2026, 3, '', '')[0]!.value).toBe('2026-02-23');
    expect(shiftMonth(2026, 1, -1)).toEqual({ year: 2025, month: 12 });
    expect(shiftMonth(2026, 12, 1)).toEqual({ year: 2027, month: 1 });
  });
});
