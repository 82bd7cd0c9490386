import { addDays, type CalendarDay, daysBetween, type LocalNow, weekdayOf } from "./calendar.js";

/** A day the user named, with the word to write it back as ("明天", "周五", "12月20日"). */
export interface NamedDay {
  word: string;
  date: CalendarDay;
}

/** The time expressions found in a sentence and where they sit (to take them out of a title). */
export interface TimePhrases {
  days: NamedDay[];
  /** Minutes after midnight of the first clock time named, after the day period is applied. */
  clock: number | null;
  /** The end of a range ("两点到四点"), in minutes after midnight; null when no range was named. */
  clockEnd: number | null;
  /** A deadline word makes a single time the due time. */
  deadline: boolean;
  /** The sentence with every time expression replaced by MARK. */
  rest: string;
}

export const MARK = "\u0000";

const NUMERAL = "(?:\\d{1,2}|[零〇一二两三四五六七八九十]{1,3})";
const DIGITS: Record<string, number> = { 零: 0, 〇: 0, 一: 1, 二: 2, 两: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9 };
const WEEKDAY_INDEX: Record<string, number> = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 日: 7, 天: 7 };

/** "10", "十", "十一", "二十三", "两" as a number; NaN when it is none of them. */
export function numeralValue(text: string): number {
  if (/^\d+$/.test(text)) return Number(text);
  if (text === "十") return 10;
  const tens = /^([一二两三四五六七八九])?十([一二三四五六七八九])?$/.exec(text);
  if (tens) return (tens[1] ? DIGITS[tens[1]] : 1) * 10 + (tens[2] ? DIGITS[tens[2]] : 0);
  if (text.length === 1 && text in DIGITS) return DIGITS[text];
  return Number.NaN;
}

const RELATIVE_DAYS: ReadonlyArray<readonly [string, number, string | null]> = [
  // word, days from today, the day period it implies
  ["大后天", 3, null],
  ["后天", 2, null],
  ["明天", 1, null],
  ["明日", 1, null],
  ["明早", 1, "早上"],
  ["明晚", 1, "晚上"],
  ["今天", 0, null],
  ["今日", 0, null],
  ["今早", 0, "早上"],
  ["今晚", 0, "晚上"],
  ["今夜", 0, "晚上"],
];

const DAY_PATTERN = new RegExp(
  [
    "(\\d{4})年(\\d{1,2})月(\\d{1,2})[日号]?",
    "(\\d{1,2})月(\\d{1,2})[日号]",
    "(下|本|这)?(?:周|星期|礼拜)([一二三四五六日天])",
    "(下)?周末",
    RELATIVE_DAYS.map(([word]) => word).join("|"),
  ].join("|"),
  "g",
);
const PERIOD = "凌晨|清晨|早上|早晨|上午|中午|下午|傍晚|晚上|夜里|夜间";
const CLOCK_PATTERN = new RegExp(
  `(${PERIOD})?\\s*(?:(\\d{1,2})[:：](\\d{2})|(${NUMERAL})(?:点钟|点|时)(?:(半|一刻|三刻|${NUMERAL})分?)?)`,
  "g",
);
const LONE_PERIOD = new RegExp(`(${PERIOD})`, "g");
const DEADLINE_AFTER = /^(?:之前|以前|前|截止|为止)/;
const RANGE_BETWEEN = /^[\s\u0000]*(?:到|至|-|~|～|—)+[\s\u0000]*$/;
const PERIOD_STARTS: Record<string, number> = {
  凌晨: 6 * 60,
  清晨: 7 * 60,
  早上: 8 * 60,
  早晨: 8 * 60,
  上午: 9 * 60,
  中午: 12 * 60,
  下午: 14 * 60,
  傍晚: 17 * 60,
  晚上: 19 * 60,
  夜里: 21 * 60,
  夜间: 21 * 60,
};
export const DEADLINE_WORDS = /截止|到期|完成期限|deadline|ddl|提醒我/i;

/** The day a weekday word names: this week's, moved a week ahead when it is not after today. */
function weekdayDate(now: LocalNow, weekday: number, nextWeek: boolean): CalendarDay {
  const monday = addDays(now, 1 - weekdayOf(now));
  let date = addDays(monday, weekday - 1 + (nextWeek ? 7 : 0));
  if (!nextWeek && daysBetween(now, date) <= 0) date = addDays(date, 7);
  return date;
}

function dayOf(match: RegExpExecArray, now: LocalNow): { day: NamedDay; period: string | null } | null {
  const [text, fullYear, fullMonth, fullDay, month, day, weekPrefix, weekday, weekendNext] = match;
  if (fullYear) return { day: { word: text, date: { year: Number(fullYear), month: Number(fullMonth), day: Number(fullDay) } }, period: null };
  if (month) {
    let date: CalendarDay = { year: now.year, month: Number(month), day: Number(day) };
    if (daysBetween(now, date) < 0) date = { ...date, year: now.year + 1 };
    return { day: { word: `${Number(month)}月${Number(day)}日`, date }, period: null };
  }
  if (weekday) {
    const next = weekPrefix === "下";
    return { day: { word: `${next ? "下" : ""}周${weekday === "天" ? "日" : weekday}`, date: weekdayDate(now, WEEKDAY_INDEX[weekday], next) }, period: null };
  }
  if (text.endsWith("周末")) {
    const next = weekendNext === "下";
    return { day: { word: `${next ? "下" : ""}周六`, date: weekdayDate(now, 6, next) }, period: null };
  }
  const relative = RELATIVE_DAYS.find(([word]) => word === text);
  if (!relative) return null;
  const [, offset, period] = relative;
  return { day: { word: ["今天", "明天", "后天"][offset] ?? text, date: addDays(now, offset) }, period };
}

function applyPeriod(hour: number, period: string | null): number {
  if (period === null) return hour;
  if (/下午|傍晚|晚上|夜里|夜间/.test(period)) return hour < 12 ? hour + 12 : hour;
  if (period === "中午") return hour <= 2 ? hour + 12 : hour;
  if (period === "凌晨") return hour === 12 ? 0 : hour;
  return hour;
}

function minutesOf(text: string | undefined): number {
  if (!text) return 0;
  if (text === "半") return 30;
  if (text === "一刻") return 15;
  if (text === "三刻") return 45;
  const value = numeralValue(text);
  return Number.isFinite(value) && value < 60 ? value : 0;
}

/** Finds the days, the clock time and any deadline word of a sentence. */
export function readTimePhrases(sentence: string, now: LocalNow): TimePhrases {
  const days: NamedDay[] = [];
  let impliedPeriod: string | null = null;
  let deadline = DEADLINE_WORDS.test(sentence);
  let rest = sentence.replace(DAY_PATTERN, (...args: unknown[]) => {
    const match = args.slice(0, -2) as unknown as RegExpExecArray;
    const found = dayOf(match, now);
    if (!found) return String(args[0]);
    if (!days.some((known) => daysBetween(known.date, found.day.date) === 0)) days.push(found.day);
    impliedPeriod ??= found.period;
    return MARK;
  });
  const clocks: Array<{ minutes: number; at: number; end: number }> = [];
  let lastPeriod: string | null = impliedPeriod;
  const beforeClocks = rest;
  rest = rest.replace(CLOCK_PATTERN, (text: string, period: string | undefined, colonHour, colonMinute, hourWord, minuteWord, at: number) => {
    const hour = colonHour !== undefined ? Number(colonHour) : numeralValue(String(hourWord));
    const minute = colonMinute !== undefined ? Number(colonMinute) : minutesOf(minuteWord as string | undefined);
    if (!Number.isFinite(hour) || hour > 24 || minute > 59) return text;
    // The second time of a range takes the first one's period: "下午两点到四点".
    lastPeriod = period ?? lastPeriod;
    clocks.push({ minutes: (applyPeriod(hour, lastPeriod) % 24) * 60 + minute, at, end: at + text.length });
    return MARK;
  });
  const [first, second] = clocks;
  const ranged = first !== undefined && second !== undefined && RANGE_BETWEEN.test(beforeClocks.slice(first.end, second.at));
  let clock: number | null = first?.minutes ?? null;
  const clockEnd = ranged && second.minutes > first.minutes ? second.minutes : null;
  if (clock === null) {
    // A day period without a clock time starts at that period's usual hour: "今晚写周报" at 19:00.
    const period = new RegExp(PERIOD).exec(rest)?.[0] ?? impliedPeriod;
    clock = period ? (PERIOD_STARTS[period] ?? null) : null;
  }
  rest = rest.replace(LONE_PERIOD, MARK);
  // "前" counts as a deadline only right after a time expression ("今晚10点前"), not in "提前".
  for (let index = rest.indexOf(MARK); index >= 0; index = rest.indexOf(MARK, index + 1)) {
    const after = DEADLINE_AFTER.exec(rest.slice(index + 1));
    if (after) {
      deadline = true;
      rest = rest.slice(0, index + 1) + rest.slice(index + 1 + after[0].length);
    }
  }
  return { days, clock, clockEnd, deadline, rest };
}
