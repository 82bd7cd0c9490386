import { primaryIntentByKeywords, type PrimaryIntent } from "./shared-rules.js";

const STATES_TIME = /今天|明天|后天|今晚|明早|明晚|周[一二三四五六日天末]|星期[一二三四五六日天]|\d{1,2}月\d{1,2}[日号]|\d{1,2}[:：]\d{2}|(?:\d{1,2}|[一二两三四五六七八九十]{1,3})(?:点|时)|上午|下午|晚上|早上|中午|凌晨/;
const ASKS_REMINDER = /提醒我|提醒一下|叫我|别让我忘|记得/;
const IS_QUESTION = /[？?]\s*$|吗|什么|怎么|为什么|几点|几号|星期几|周几|多少|哪|是不是|能不能|可不可以|呢\s*$/;

const REASONS: Record<PrimaryIntent, string> = {
  dotodo: "用户要求实际执行事项",
  memo: "用户要保存备忘录",
  todo: "涉及任务数据的维护或查询",
  chat: "普通对话或提问",
};

/** The routing keyword rules, and a statement that names a time or asks to be reminded is a task. */
export function classifyInput(input: string): { intent: PrimaryIntent; reason: string } {
  const byKeywords = primaryIntentByKeywords("", input);
  if (byKeywords !== "chat") return { intent: byKeywords, reason: REASONS[byKeywords] };
  if (!IS_QUESTION.test(input) && (STATES_TIME.test(input) || ASKS_REMINDER.test(input))) {
    return { intent: "todo", reason: "包含时间或提醒，属于待办" };
  }
  return { intent: "chat", reason: REASONS.chat };
}

export function answerIntent(input: string): string {
  return JSON.stringify(classifyInput(input));
}
