import { describe, expect, it } from 'vitest';
import { dayNote, dayNoteTitle, isOfficialWorkday, lunarDateText, scheduleKnownFor, workdayScheduleNote } from './chinese-calendar';

describe('the second line of a calendar cell', () => {
  it.each([
    ['National Day 2026', '2026-10-01', { text: '国庆节', badge: '休', kind: 'holiday' }],
    ['a later day of the National Day break', '2026-10-07', { text: '国庆节', badge: '休', kind: 'holiday' }],
    ['Mid-Autumn 2026 on its own holiday', '2026-09-25', { text: '中秋节', badge: '休', kind: 'holiday' }],
    ['the make-up Saturday after National Day, a lunar first day', '2026-10-10', { text: '九月', badge: '班', kind: 'workday' }],
    ['the make-up Sunday before National Day', '2026-09-20', { text: '初十', badge: '班', kind: 'workday' }],
    ['the make-up Saturday before Spring Festival, also Valentine\'s day', '2026-02-14', { text: '情人节', badge: '班', kind: 'workday' }],
    ['the make-up Saturday after Spring Festival', '2026-02-28', { text: '十二', badge: '班', kind: 'workday' }],
    ['Spring Festival 2026', '2026-02-17', { text: '春节', badge: '休', kind: 'holiday' }],
    ['the Lantern Festival', '2026-03-03', { text: '元宵节', badge: null, kind: 'festival' }],
    ['the Double Ninth', '2026-10-18', { text: '重阳节', badge: null, kind: 'festival' }],
    ['a solar festival', '2026-09-10', { text: '教师节', badge: null, kind: 'festival' }],
    ['a solar term', '2026-01-05', { text: '小寒', badge: null, kind: 'term' }],
    ['the winter solstice', '2026-12-22', { text: '冬至', badge: null, kind: 'term' }],
    ['the summer solstice inside the Dragon Boat break', '2026-06-21', { text: '端午节', badge: '休', kind: 'holiday' }],
    ['a lunar month\'s first day shows the month', '2026-03-19', { text: '二月', badge: null, kind: 'lunar' }],
    ['a plain day shows the lunar day', '2026-03-10', { text: '廿二', badge: null, kind: 'lunar' }],
    ['the first day of a leap month', '2025-07-25', { text: '闰六月', badge: null, kind: 'lunar' }],
    ['a day in a leap month', '2025-07-26', { text: '初二', badge: null, kind: 'lunar' }],
    ['a plain weekend day', '2026-03-08', { text: '妇女节', badge: null, kind: 'festival' }],
    ['National Day of an unpublished year is only a festival', '2099-10-01', { text: '国庆节', badge: null, kind: 'festival' }],
  ])('%s (%s)', (_name, date, note) => {
    expect(dayNote(date)).toEqual(note);
  });

  it.each(['2026-02-30', '', 'not a date', '1850-01-01'])('has no line for %j', (date) => {
    expect(dayNote(date)).toBeNull();
    expect(lunarDateText(date)).toBe('');
  });

  it('gives tooltips the same line', () => {
    expect(dayNoteTitle(dayNote('2026-10-01'))).toBe('国庆节（休）');
    expect(dayNoteTitle(dayNote('2026-10-10'))).toBe('九月（班）');
    expect(dayNoteTitle(dayNote('2026-03-10'))).toBe('廿二');
  });
});

describe('lunar dates', () => {
  it.each([
    ['2026-10-01', '八月廿一'],
    ['2026-02-17', '正月初一'],
    ['2026-02-16', '腊月廿九'],
    ['2025-08-10', '闰六月十七'],
  ])('%s is %s', (date, text) => {
    expect(lunarDateText(date)).toBe(text);
  });
});

describe('workdays by the official schedule', () => {
  it.each([
    ['2026-10-01', false],
    ['2026-10-08', true],
    ['2026-10-10', true],
    ['2026-10-11', false],
    ['2026-02-14', true],
    ['2026-02-23', false],
    ['2025-01-26', true],
    ['2099-10-01', true],
    ['2099-10-03', false],
  ])('%s → %s', (date, workday) => {
    expect(isOfficialWorkday(date)).toBe(workday);
  });

  it('says when a year falls back to Monday to Friday', () => {
    expect(scheduleKnownFor(2026)).toBe(true);
    expect(workdayScheduleNote(2026)).toBeNull();
    expect(scheduleKnownFor(2099)).toBe(false);
    expect(workdayScheduleNote(2099)).toBe('2099 年节假日安排尚未发布，暂按周一至周五');
  });
});
