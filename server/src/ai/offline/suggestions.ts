import { type AgentCall, isJsonObject, listOf, objectOf, textOf } from "./agent-call.js";
import { everydayActivityOf, type EverydayActivity, normaliseExecutionInput } from "./shared-rules.js";

const BLOCKED_BY_ACTIVITY: Record<EverydayActivity, string[]> = {
  sleep: ["帮我做睡前准备清单", "帮我写提醒文案", "帮我做作息安排"],
  meeting: ["帮我准备会议议程", "帮我写发言提纲", "帮我做会前清单"],
  games: ["帮我做游戏计划", "帮我整理游戏攻略", "帮我写邀请文案"],
  meals: ["帮我写邀约文案", "帮我整理地点选择", "帮我做菜单建议"],
  sport: ["帮我做训练计划", "帮我写提醒文案", "帮我做打卡清单"],
  other: ["帮我整理执行计划", "帮我写提醒文案", "帮我做准备清单"],
};

function firstTitle(execution: Record<string, unknown>): string {
  const operation = listOf(execution.operations).find(isJsonObject);
  const title = operation ? textOf(objectOf(operation.task).title) || textOf(objectOf(operation.patch).title) : "";
  return Array.from(title).slice(0, 10).join("");
}

/** Three follow-ups in the user's voice, short and sendable, fitted to where the chain stopped. */
export function suggest(call: AgentCall): string[] {
  const json = call.inputJson ?? {};
  const intent = textOf(json.intent);
  const review = objectOf(json.doTodoReview);
  if (intent === "dotodo") {
    if (review.requiresConfirmation === true) return ["确认执行这个范围", "先帮我缩小范围", "改成只输出步骤"];
    if (json.blocked === true) return BLOCKED_BY_ACTIVITY[everydayActivityOf(normaliseExecutionInput(textOf(json.userInput) || call.input))];
    return ["帮我再细化第一步", "把这个整理成任务", "帮我写一版提醒文案"];
  }
  if (intent === "todo") {
    const clarification = objectOf(json.clarification);
    if (textOf(json.todoIntent) === "apply") {
      const issues = listOf(objectOf(json.applyReview).issues).filter(isJsonObject);
      return issues.length > 0 ? ["帮我调整冲突的时间", "查看冲突的任务", "给任务之间留出缓冲"] : ["查看今天的任务", "给这个任务加子任务", "把提醒改成提前10分钟"];
    }
    if (json.blocked === true || clarification.canContinue === false) {
      const missing = listOf(clarification.missingFields).map(textOf);
      if (missing.includes("任务标题")) return ["明天上午10点开周会", "今晚8点写周报", "查看今天的任务"];
      return ["查看今天的任务", "删除最近创建的那个任务", "列出所有待开始的任务"];
    }
    const title = firstTitle(objectOf(json.execution)) || Array.from(textOf(objectOf(clarification.target).title)).slice(0, 10).join("");
    if (title) return [`把${title}的提醒改成提前1天`, `把${title}拆成子任务`, "查看今天的任务"];
    return ["查看今天的任务", "明天上午10点开周会", "列出本周的任务"];
  }
  if (intent === "memo") return ["查看我的备忘录", "把这条备忘录转成待办", "再记一条备忘录"];
  return ["查看今天的任务", "帮我安排明天的计划", "把这个整理成任务"];
}

export function answerSuggestions(call: AgentCall): string {
  return JSON.stringify(suggest(call));
}
