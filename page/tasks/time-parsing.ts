// Reads a task time from a number or a text such as "明天下午3点" or "2027-03-12 15:00".
import { DEFAULT_DUE_HOUR, DEFAULT_START_HOUR } from './schedule-rule';
import { toSeconds } from './time-helpers';
import { UNSET_TIME_TEXT } from './time-display';

export type TimeKind = 'start' | 'due';

const DAY_WORDS: Array<[RegExp, number]> = [
  [/大前天/, -3],
  [/前天/, -2],
  [/昨天/, -1],
  [/今天/, 0],
  [/明天|明日/, 1],
  [/后天/, 2],
];
const WEEKDAY_INDEX: Record<string, number> = { 一: 0, 二: 1, 三: 2, 四: 3, 五: 4, 六: 5, 日: 6, 天: 6 };

// Only forms that cannot be misread: a lenient date parser turns "周六 3" into 2001-03-01.
const CALENDAR_DATE_TIME =
  /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?\s*(Z|[+-]\d{2}:?\d{2})?)?$/i;

const defaultHour = (kind: TimeKind) => (kind === 'start' ? DEFAULT_START_HOUR : DEFAULT_DUE_HOUR);

function isRealDate(year: number, month: number, day: number): boolean {
  const date = new Date(year, month - 1, day);
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
}

function parseCalendarDateTime(text: string, kind: TimeKind): number | null {
  const match = CALENDAR_DATE_TIME.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (year <= 2000 || !isRealDate(year, month, day)) return null;
  if (match[4] === undefined) return Math.floor(new Date(year, month - 1, day, defaultHour(kind)).getTime() / 1000);
  const [hour, minute, second] = [Number(match[4]), Number(match[5]), Number(match[6] ?? 0)];
  if (hour > 23 || minute > 59 || second > 59) return null;
  const zone = match[7];
  if (zone === undefined) return Math.floor(new Date(year, month - 1, day, hour, minute, second).getTime() / 1000);
  const utc = Date.UTC(year, month - 1, day, hour, minute, second) / 1000;
  if (zone.toUpperCase() === 'Z') return utc;
  const sign = zone.startsWith('-') ? -1 : 1;
  const digits = zone.slice(1).replace(':', '');
  return utc - sign * (Number(digits.slice(0, 2)) * 3600 + Number(digits.slice(2)) * 60);
}

const CHINESE_DIGITS: Record<string, number> = { 零: 0, 〇: 0, 一: 1, 二: 2, 两: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9 };

/**
 * "3点", "三点", "十点半", "下午三点十五分", "九时". A numeral right after 周 or 星期 names a weekday
 * ("周三点评" is Wednesday), so it is not an hour.
 */
const SPOKEN_CLOCK = /(?<!周|星期)(\d{1,2}|[零〇一二两三四五六七八九十]{1,3})[点时](?:(\d{1,2}|[零〇一二两三四五六七八九十]{1,3})分)?/;

/** 0 … 59 written in digits or Chinese numerals ("十", "十五", "二十三", "两"); null otherwise. */
function numberWord(word: string): number | null {
  if (/^\d+$/.test(word)) return Number(word);
  const match = /^([一二两三四五]?)(十?)([零〇一二两三四五六七八九]?)$/.exec(word);
  if (!match || word === '') return null;
  const [, tens, ten, ones] = match;
  if (ten === '' && tens !== '' && ones !== '') return null;
  if (ten === '') return CHINESE_DIGITS[tens || ones!] ?? null;
  return (tens === '' ? 1 : CHINESE_DIGITS[tens!]!) * 10 + (ones === '' ? 0 : CHINESE_DIGITS[ones!]!);
}

/** "今晚" and friends name a day and a part of it at once. */
function expandShortDayWords(text: string): string {
  return text
    .replace(/今晚/g, '今天晚上')
    .replace(/今早/g, '今天早上')
    .replace(/明晚/g, '明天晚上')
    .replace(/明早/g, '明天早上');
}

function readChineseWording(original: string, kind: TimeKind, now: Date): number {
  const text = expandShortDayWords(original);
  const target = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const today = target.getTime();

  const dayWord = DAY_WORDS.find(([pattern]) => pattern.test(text));
  if (dayWord) target.setDate(target.getDate() + dayWord[1]);

  const weekday = /(下周|本周|这周|周)([一二三四五六日天])/.exec(text);
  if (weekday) {
    const mondayOffset = (now.getDay() + 6) % 7;
    const candidate = new Date(now.getFullYear(), now.getMonth(), now.getDate() - mondayOffset + WEEKDAY_INDEX[weekday[2]!]!);
    if (weekday[1] === '下周' || candidate.getTime() <= today) candidate.setDate(candidate.getDate() + 7);
    target.setTime(candidate.getTime());
  }

  const fullDate = /(\d{4})[年/-](\d{1,2})[月/-](\d{1,2})[日号]?/.exec(text);
  const monthDay = fullDate ? null : /(\d{1,2})月(\d{1,2})[日号]?/.exec(text);
  if (fullDate) {
    target.setTime(new Date(Number(fullDate[1]), Number(fullDate[2]) - 1, Number(fullDate[3])).getTime());
  } else if (monthDay) {
    const candidate = new Date(now.getFullYear(), Number(monthDay[1]) - 1, Number(monthDay[2]));
    if (candidate.getTime() < today) candidate.setFullYear(candidate.getFullYear() + 1);
    target.setTime(candidate.getTime());
  }

  let hour = defaultHour(kind);
  let minute = 0;
  const clock = /(\d{1,2})[:：](\d{2})/.exec(text);
  const spoken = clock ? null : SPOKEN_CLOCK.exec(text);
  const spokenHour = spoken ? numberWord(spoken[1]!) : null;
  const hourGiven = clock !== null || spokenHour !== null;
  if (clock) {
    hour = Number(clock[1]);
    minute = Number(clock[2]);
  } else if (spoken && spokenHour !== null) {
    hour = spokenHour;
    minute = (spoken[2] !== undefined ? numberWord(spoken[2]) : null) ?? 0;
  }
  if (hourGiven) {
    if (/下午|晚上|傍晚|pm/i.test(text)) {
      if (hour < 12) hour += 12;
    } else if (!/上午|早上|凌晨|am/i.test(text) && /中午/.test(text) && hour < 12) {
      hour += 12;
    }
  }
  if (/半/.test(text)) minute = 30;
  target.setHours(hour, minute, 0, 0);
  return Math.floor(target.getTime() / 1000);
}

/** A time in seconds, or null when the value names none. */
export function parseTaskTime(value: unknown, kind: TimeKind = 'start', now: Date = new Date()): number | null {
  if (value === null || value === undefined) return null;
  if (typeof value === 'number') return toSeconds(value);
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (text === '' || text === UNSET_TIME_TEXT) return null;
  if (/^\d+$/.test(text)) return toSeconds(Number(text));
  return parseCalendarDateTime(text, kind) ?? readChineseWording(text, kind, now);
}
