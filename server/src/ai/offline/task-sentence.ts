import { addDays, type CalendarDay, clockText, daysBetween, type LocalNow } from "./calendar.js";
import { DEADLINE_WORDS, MARK, numeralValue, readTimePhrases } from "./time-phrases.js";

export type ReminderType = "due" | "10min" | "30min" | "today-18" | "1day" | "1week" | "1month";
export type RepeatType = "single" | "daily" | "workday" | "weekly" | "monthly" | "yearly";
export type Priority = "high" | "medium" | "low";

/** What the user's preferences say when the sentence does not. */
export interface SentenceDefaults {
  reminderType: ReminderType;
  workdayStart: number;
  onlyDateDue: number;
}

/** One task a sentence asks for, its times as the "{day} HH:mm" texts the page reads. */
export interface TaskFromSentence {
  title: string;
  startAt: string;
  dueAt: string;
  reminderType: ReminderType;
  /** Whether the sentence named the reminder (else the preference was used). */
  reminderStated: boolean;
  repeatType: RepeatType;
  priority: Priority;
  /** The note for an end time the sentence did not give, or null. */
  estimatedEndNote: string | null;
  /** Which defaults filled what the sentence left open. */
  defaults: Array<{ field: string; value: string; reason: string }>;
}

const LEAD_PATTERN = new RegExp(
  "提前\\s*(半|\\d{1,3}|[零一二两三四五六七八九十]{1,3})\\s*(?:个)?\\s*(分钟|分|小时|钟头|天|日|周|星期|个月|月)?(?:提醒(?:我|一下)?|通知(?:我)?)?",
);
const REMINDER_WORDS: ReadonlyArray<readonly [RegExp, ReminderType]> = [
  [/当天(?:下午)?(?:18|十八|6|六)点提醒/, "today-18"],
  [/准时提醒|到点提醒|到期提醒|按时提醒/, "due"],
];
const REPEAT_WORDS: ReadonlyArray<readonly [RegExp, RepeatType]> = [
  [/每个?工作日|工作日每天/, "workday"],
  [/每天|每日|(?<![今明后昨前])天天/, "daily"],
  [/每(?:个)?(?:周|星期|礼拜)[一二三四五六日天]?/, "weekly"],
  [/每个?月(?:\d{1,2}[日号])?/, "monthly"],
  [/每年/, "yearly"],
];
const PRIORITY_WORDS: ReadonlyArray<readonly [RegExp, Priority]> = [
  [/低优先级|优先级低|不急|不重要/, "low"],
  [/高优先级|优先级高|紧急|很重要|重要|尽快|加急/, "high"],
];
const LEADING_FILLER = /^(?:我要|我想|我得|我需要|我们要|我|要|想|得|帮我|帮忙|请|麻烦|记得|需要|提醒我|提醒|创建|新建|添加|新增|安排|加个|加一个|设个提醒|一个|一条|个|去|把|将)+/;
const TRAILING_FILLER = /(?:的任务|这个任务|任务|待办|todo|一下)+$/i;
const PUNCTUATION = /^[\s，,。.！!？?；;、：:~～\-—]+|[\s，,。.！!？?；;、：:~～\-—]+$/g;

/** Minutes a task probably takes when only its start was given. */
const DURATIONS: ReadonlyArray<readonly [RegExp, number, string]> = [
  [/游戏|电影|聚会|派对|party|唱歌|k歌|逛街|桌游|剧本杀/i, 120, "按默认 2 小时估算"],
  [/开会|会议|面试|讨论|沟通|聊|谈|吃饭|午饭|晚饭|早饭|早餐|午餐|晚餐|聚餐|约饭|健身|运动|跑步|游泳|打球|瑜伽|锻炼|上课|课/, 60, "按默认 1 小时估算"],
  [/写|整理|处理|准备|撰写|编写|复盘|总结|学习|复习|做|改|设计|开发/, 60, "按任务难度估算"],
  [/打电话|回电话|电话|买|取|寄|交|缴|付款|发送|发给|吃药|喝水|打卡|提交|签到|充值/, 30, "按默认 30 分钟估算"],
];

function leadOf(amount: string, unit: string | undefined): ReminderType {
  const count = amount === "半" ? 0.5 : numeralValue(amount);
  const value = Number.isFinite(count) ? count : 1;
  const minutes =
    unit === undefined || unit === "分钟" || unit === "分"
      ? value
      : unit === "小时" || unit === "钟头"
        ? value * 60
        : unit === "天" || unit === "日"
          ? value * 1440
          : unit === "周" || unit === "星期"
            ? value * 10080
            : value * 43200;
  if (unit === undefined && amount !== "半") return "10min";
  if (minutes <= 10) return "10min";
  if (minutes < 1440) return "30min";
  if (minutes < 10080) return "1day";
  if (minutes < 43200) return "1week";
  return "1month";
}

/** The title: the action, object or scene with every time, reminder, repeat and priority word taken out. */
export function titleOf(restWithMarks: string): string {
  let title = restWithMarks;
  for (const [pattern] of [...REPEAT_WORDS, ...PRIORITY_WORDS]) title = title.replace(pattern, MARK);
  title = title
    .replace(/提醒我|提醒一下|叫我|通知我/g, MARK)
    .replace(new RegExp(`${MARK}(?:[和、与及跟,，\\s]*${MARK})+`, "g"), MARK)
    .split(MARK)
    .map((part) => part.replace(PUNCTUATION, ""))
    .filter((part) => part.length > 0)
    .join("，");
  for (let pass = 0; pass < 3; pass++) {
    title = title.replace(PUNCTUATION, "").replace(LEADING_FILLER, "").replace(TRAILING_FILLER, "").replace(/^的/, "");
  }
  return title.replace(PUNCTUATION, "").slice(0, 60);
}

function durationOf(title: string): { minutes: number; how: string } {
  const found = DURATIONS.find(([pattern]) => pattern.test(title));
  return found ? { minutes: found[1], how: found[2] } : { minutes: 60, how: "按默认 1 小时估算" };
}

/** The word for a day: 今天/明天/后天 near today, else the named word, else its month and day. */
function dayWord(date: CalendarDay, now: LocalNow, named: string | null): string {
  const offset = daysBetween(now, date);
  if (offset >= 0 && offset <= 2) return ["今天", "明天", "后天"][offset];
  return named ?? `${date.month}月${date.day}日`;
}

/** "{day} HH:mm"; a time past midnight falls on the next day, written from today's point of view. */
function at(date: CalendarDay, minutes: number, now: LocalNow, named: string | null): string {
  const spill = Math.floor(minutes / 1440);
  const word = spill === 0 && named !== null ? named : dayWord(addDays(date, spill), now, null);
  return `${word} ${clockText(minutes - spill * 1440)}`;
}

/**
 * Reads a request to create tasks: one task per named day, all with the same title. A single
 * time is the start (the end estimated from the activity) unless a deadline word makes it the
 * due time; a day without a time spans the working day.
 */
export function readTaskSentence(sentence: string, now: LocalNow, defaults: SentenceDefaults): TaskFromSentence[] {
  let text = sentence.replace(/\s+/g, " ").trim();
  let reminderType: ReminderType | null = null;
  const lead = LEAD_PATTERN.exec(text);
  if (lead) {
    reminderType = leadOf(lead[1], lead[2]);
    text = text.replace(lead[0], MARK);
  }
  for (const [pattern, type] of REMINDER_WORDS) {
    if (reminderType === null && pattern.test(text)) reminderType = type;
    text = text.replace(pattern, MARK);
  }
  const repeatType = REPEAT_WORDS.find(([pattern]) => pattern.test(text))?.[1] ?? "single";
  // "每周一" repeats from the coming Monday: the weekday stays as the first day, the rest of a repeat phrase goes.
  text = text.replace(/每个?(?:周|星期|礼拜)([一二三四五六日天])/, "周$1");
  for (const [pattern] of REPEAT_WORDS) text = text.replace(pattern, MARK);
  const priority = PRIORITY_WORDS.find(([pattern]) => pattern.test(text))?.[1] ?? "medium";
  const phrases = readTimePhrases(text, now);
  const deadline = phrases.deadline || DEADLINE_WORDS.test(sentence);
  const title = titleOf(phrases.rest);
  const days = phrases.days.length > 0 ? phrases.days : [{ word: "今天", date: { year: now.year, month: now.month, day: now.day } }];
  const namedDay = phrases.days.length > 0;
  return days.map((day) => {
    const usedDefaults: TaskFromSentence["defaults"] = [];
    const named = namedDay ? day.word : null;
    let start: number;
    let due: number;
    let estimatedEndNote: string | null = null;
    if (phrases.clock !== null && phrases.clockEnd !== null) {
      start = phrases.clock;
      due = phrases.clockEnd;
    } else if (phrases.clock !== null && deadline) {
      due = phrases.clock;
      start = defaults.workdayStart < due ? defaults.workdayStart : Math.max(0, due - 60);
      usedDefaults.push({ field: "startAt", value: at(day.date, start, now, named), reason: "只给了截止时间，开始时间按工作时间偏好" });
    } else if (phrases.clock !== null) {
      start = phrases.clock;
      const { minutes, how } = durationOf(title);
      due = start + minutes;
      estimatedEndNote = `结束时间还没定，已按默认时长估算到 ${at(day.date, due, now, named)}（${how}）`;
      usedDefaults.push({ field: "dueAt", value: at(day.date, due, now, named), reason: "只给了开始时间，结束时间按活动时长估算" });
    } else {
      start = defaults.workdayStart;
      due = Math.max(defaults.onlyDateDue, start + 30);
      usedDefaults.push({ field: "startAt", value: at(day.date, start, now, named), reason: "未给出具体时间，按工作时间偏好" });
      usedDefaults.push({ field: "dueAt", value: at(day.date, due, now, named), reason: "未给出具体时间，按只给日期时的默认截止时间" });
    }
    if (reminderType === null) {
      usedDefaults.push({ field: "reminderType", value: defaults.reminderType, reason: "用户未说明提醒时间，按提醒偏好" });
    }
    return {
      title,
      startAt: at(day.date, start, now, named),
      dueAt: at(day.date, due, now, named),
      reminderType: reminderType ?? defaults.reminderType,
      reminderStated: reminderType !== null,
      repeatType,
      priority,
      estimatedEndNote,
      defaults: usedDefaults,
    };
  });
}
