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

const TASK_ACTION = /删除|删掉|移除|取消|修改|改到|改成|改为|改名|推迟|延后|延期|提前到|挪到|标记|完成了|做完了|拆|查看|查询|列出/;
const squeeze = (text: string) => text.replace(/\s+/g, "").toLowerCase();

/**
 * The routing keyword rules; then a statement that names a time or asks to be reminded, or an
 * action on a task the context holds ("删除周会"), is a task request.
 */
export function classifyInput(input: string, taskTitles: readonly string[] = []): { intent: PrimaryIntent; reason: string } {
  const byKeywords = primaryIntentByKeywords("", input);
  if (byKeywords !== "chat") return { intent: byKeywords, reason: REASONS[byKeywords] };
  const text = squeeze(input);
  if (TASK_ACTION.test(text) && taskTitles.some((title) => squeeze(title).length > 0 && text.includes(squeeze(title)))) {
    return { intent: "todo", reason: "要操作已有任务" };
  }
  if (!IS_QUESTION.test(input) && (STATES_TIME.test(input) || ASKS_REMINDER.test(input))) {
    return { intent: "todo", reason: "包含时间或提醒，属于待办" };
  }
  return { intent: "chat", reason: REASONS.chat };
}

export function answerIntent(input: string, taskTitles: readonly string[]): string {
  return JSON.stringify(classifyInput(input, taskTitles));
}
