import { type AgentCall, objectOf, textOf } from "./agent-call.js";
import { WEEKDAY_NAMES, clockText, weekdayOf } from "./calendar.js";
import { isExecutionBlocked, type ExecutionReview, readExecutionReview } from "./shared-rules.js";

const ASKS_ABOUT_NOW = /几点|现在.{0,4}时间|什么时间|几号|几月|星期几|周几|礼拜几|日期|什么日子|今年|哪一年|哪年|今天是/;

/** The chat agent offline: "now" questions answered from the stated time, anything else declined honestly. */
export function writeChat(call: AgentCall): string {
  if (ASKS_ABOUT_NOW.test(call.input)) {
    const { now } = call;
    return `现在是 ${now.year}年${now.month}月${now.day}日 ${WEEKDAY_NAMES[weekdayOf(now) - 1]} ${clockText(now.hour * 60 + now.minute)}。`;
  }
  return "我现在以离线模式运行，没有连接语言模型，暂时不能回答开放性问题。你可以让我创建、修改或查询任务。";
}

const MEMO_WORDS = /^(?:帮我|请帮我|请)?(?:把)?|(?:加入|添加到|保存到|存到|记到|写到|记录到)?(?:一条|一个)?备忘录(?:内容)?[：:，,]?|(?:帮我记一下|记录一下|记一下|存起来作为|作为)[：:，,]?|[。.!！]+$/g;

export function writeMemo(call: AgentCall): string {
  const content = call.input.replace(MEMO_WORDS, "").trim();
  const title = Array.from(content).slice(0, 20).join("");
  return title ? `好的，我会把「${title}」保存为备忘录。` : "好的，把要记录的内容发给我，我会保存为备忘录。";
}

function reviewOf(call: AgentCall, input: string): ExecutionReview {
  const given = objectOf(call.inputJson?.review);
  return readExecutionReview(Object.keys(given).length > 0 ? given : null, input);
}

/**
 * The executing agent offline: a blocked request gets the reason and the questions; a request
 * that needs confirmation gets the risks; otherwise a first outline to work from. It never says
 * that anything was stored, applied or carried out.
 */
export function writeDotodo(call: AgentCall): string {
  const input = textOf(call.inputJson?.userInput) || call.input;
  const review = reviewOf(call, input);
  if (review.requiresConfirmation) {
    const reasons = review.riskReasons.length > 0 ? review.riskReasons : ["这个请求可能影响外部文件、系统或他人数据"];
    return `⚠️ 这个请求有风险，需要你先确认：\n${reasons.slice(0, 3).map((reason) => `• ${reason}`).join("\n")}\n确认后请回复“确认执行”。`;
  }
  if (call.inputJson?.blocked === true || isExecutionBlocked(review)) {
    return `${review.summary || "还缺少可以交付的内容"}\n${review.clarificationQuestion || "请告诉我你希望我产出什么，例如方案、清单或文案。"}`;
  }
  if (review.riskLevel === "high") {
    return [
      "⚠️ 离线模式下我不会真的删除、修改或发送任何内容，下面是你可以自己核对后操作的步骤：",
      "• 确认范围：列出要处理的文件或对象",
      "• 先备份：复制一份再动手",
      "• 逐项处理，每一步后核对结果",
    ].join("\n");
  }
  const firstLine = input.split("\n")[0];
  const named = /[：:]\s*(.+)/.exec(firstLine)?.[1] ?? firstLine.replace(/^(?:请|帮我|帮忙|麻烦)+/, "");
  const subject = Array.from(named.trim()).slice(0, 30).join("") || "这件事";
  return [
    `离线模式下先给你一版「${subject}」的推进提纲：`,
    `• 目标：写清「${subject}」要交付的结果和截止时间`,
    "• 材料：列出手头已有的信息和还缺的内容",
    "• 步骤：拆成三到五个可以直接开始的小步骤",
    "• 检查：完成后按目标逐条核对",
  ].join("\n");
}
