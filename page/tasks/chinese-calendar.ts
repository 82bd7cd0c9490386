// The Chinese calendar of a day: its lunar date, festival, solar term and its place in the
// official holiday schedule. The pinned chinese-days package carries the data; a new year's
// holiday schedule arrives by updating that package. Days are "YYYY-MM-DD" calendar days.
import chineseDays from 'chinese-days';

export type DayNoteKind = 'holiday' | 'workday' | 'festival' | 'term' | 'lunar';

/** The second line of a calendar cell. */
export interface DayNote {
  text: string;
  /** "休" on an official day off, "班" on a make-up workday. */
  badge: '休' | '班' | null;
  kind: DayNoteKind;
}

const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;

// The package names a holiday "English,中文,days"; these are the names people use.
const HOLIDAY_NAMES: Record<string, string> = {
  "New Year's Day": '元旦',
  'Spring Festival': '春节',
  'Tomb-sweeping Day': '清明节',
  'Labour Day': '劳动节',
  'Dragon Boat Festival': '端午节',
  'Mid-autumn Festival': '中秋节',
  'National Day': '国庆节',
};

// The lunar festivals worth a cell, by the package's name; folk days are left out.
const LUNAR_FESTIVALS: Record<string, string> = {
  除夕: '除夕',
  春节: '春节',
  元宵节: '元宵节',
  春龙节: '龙抬头',
  端午节: '端午节',
  乞巧节: '七夕',
  '中元(鬼)节': '中元节',
  中秋节: '中秋节',
  重阳节: '重阳节',
  腊八节: '腊八节',
};

// Festivals on fixed days of the Gregorian calendar.
const SOLAR_FESTIVALS: Record<string, string> = {
  '01-01': '元旦',
  '02-14': '情人节',
  '03-08': '妇女节',
  '03-12': '植树节',
  '05-01': '劳动节',
  '05-04': '青年节',
  '06-01': '儿童节',
  '07-01': '建党节',
  '08-01': '建军节',
  '09-10': '教师节',
  '10-01': '国庆节',
  '12-24': '平安夜',
  '12-25': '圣诞节',
};

function validDate(date: string): { year: number; month: number; day: number } | null {
  const match = DATE_PATTERN.exec(date);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const probe = new Date(Date.UTC(year, month - 1, day));
  if (probe.getUTCFullYear() !== year || probe.getUTCMonth() !== month - 1 || probe.getUTCDate() !== day) return null;
  // The package's lunar tables cover 1900 to 2100.
  return year >= 1901 && year <= 2099 ? { year, month, day } : null;
}

const knownYears = new Map<number, boolean>();

/** Whether the holiday schedule of `year` is published (held by the package). */
export function scheduleKnownFor(year: number): boolean {
  let known = knownYears.get(year);
  if (known === undefined) {
    known = year >= 1901 && year <= 2099 && chineseDays.getHolidaysInRange(`${year}-01-01`, `${year}-12-31`, false).length > 0;
    knownYears.set(year, known);
  }
  return known;
}

/** The note for a "工作日" repeat in a year whose schedule is not published, else null. */
export function workdayScheduleNote(year: number): string | null {
  return scheduleKnownFor(year) ? null : `${year} 年节假日安排尚未发布，暂按周一至周五`;
}

function weekdayOf(year: number, month: number, day: number): number {
  return new Date(Date.UTC(year, month - 1, day)).getUTCDay();
}

/** Whether the day is a workday: the official schedule where it is published, else Monday to Friday. */
export function isOfficialWorkday(date: string): boolean {
  const parts = validDate(date);
  if (!parts) return false;
  if (!scheduleKnownFor(parts.year)) {
    const weekday = weekdayOf(parts.year, parts.month, parts.day);
    return weekday >= 1 && weekday <= 5;
  }
  return chineseDays.isWorkday(date);
}

/** The lunar month as written: "正月", "闰六月". */
function lunarMonthText(lunar: { lunarMonCN: string; isLeap: boolean }): string {
  return `${lunar.isLeap ? '闰' : ''}${lunar.lunarMonCN}`;
}

/** "八月廿一", "闰六月初一"; "" for a day outside the lunar tables. */
export function lunarDateText(date: string): string {
  if (!validDate(date)) return '';
  const lunar = chineseDays.getLunarDate(date);
  return `${lunarMonthText(lunar)}${lunar.lunarDayCN}`;
}

function holidayName(detailName: string): string {
  const [english = '', chinese = ''] = detailName.split(',');
  return HOLIDAY_NAMES[english] ?? (chinese || english);
}

function festivalOf(date: string, month: number, day: number): string | null {
  for (const festival of chineseDays.getLunarFestivals(date)) {
    for (const name of festival.name) {
      const shown = LUNAR_FESTIVALS[name];
      if (shown) return shown;
    }
  }
  return SOLAR_FESTIVALS[`${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`] ?? null;
}

function plainNote(date: string, month: number, day: number): DayNote {
  const festival = festivalOf(date, month, day);
  if (festival) return { text: festival, badge: null, kind: 'festival' };
  const [term] = chineseDays.getSolarTerms(date);
  if (term) return { text: term.name, badge: null, kind: 'term' };
  const lunar = chineseDays.getLunarDate(date);
  // The first day of a lunar month shows the month instead.
  const text = lunar.lunarDay === 1 ? lunarMonthText(lunar) : lunar.lunarDayCN;
  return { text, badge: null, kind: 'lunar' };
}

/**
 * The second line of a calendar cell, by priority: an official day off (its holiday, "休"), a
 * make-up workday ("班", over the day's own line), a festival, a solar term, else the lunar day.
 * Null for a day the tables do not cover.
 */
export function dayNote(date: string): DayNote | null {
  const parts = validDate(date);
  if (!parts) return null;
  const plain = plainNote(date, parts.month, parts.day);
  if (!scheduleKnownFor(parts.year)) return plain;
  const detail = chineseDays.getDayDetail(date);
  const weekday = weekdayOf(parts.year, parts.month, parts.day);
  const weekend = weekday === 0 || weekday === 6;
  // Days of the schedule carry the holiday's name ("National Day,国庆节,3"); other days a weekday name.
  const scheduled = detail.name.includes(',');
  if (scheduled && !detail.work) return { text: holidayName(detail.name), badge: '休', kind: 'holiday' };
  if (scheduled && detail.work && weekend) return { ...plain, badge: '班', kind: 'workday' };
  return plain;
}

/** The note as one line of text, for tooltips: "国庆节（休）". */
export function dayNoteTitle(note: DayNote | null): string {
  if (!note) return '';
  return note.badge ? `${note.text}（${note.badge}）` : note.text;
}

/** A calendar day of the board's calendar (a local Date) as "YYYY-MM-DD". */
function localDateText(date: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** The month cell's second line for the board's calendar. */
export function calendarCellNote(date: Date): string {
  return dayNote(localDateText(date))?.text ?? '';
}

/** The month cell's "休" or "班". */
export function calendarCellBadge(date: Date): string {
  return dayNote(localDateText(date))?.badge ?? '';
}

/** The tooltip of a week or day header: the cell's line as one text. */
export function calendarDayTitle(date: Date): string {
  return dayNoteTitle(dayNote(localDateText(date)));
}
