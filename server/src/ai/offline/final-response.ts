// The replies stand in for a model's in development: marks the CJK font cannot draw (the emoji
// pictures) are left out, so the window shows no empty boxes; ✔, ⚠ and ✏ are drawn.
import { type AgentCall, isJsonObject, listOf, objectOf, textOf } from "./agent-call.js";

const ACTION_LABELS: Record<string, string> = { create: "创建", update: "修改", delete: "删除" };

function bullets(items: string[]): string {
  return items.slice(0, 3).map((item) => `• ${item}`).join("\n");
}

function taskTitle(operation: Record<string, unknown>): string {
  return textOf(objectOf(operation.task).title) || textOf(objectOf(operation.patch).title) || textOf(operation.matchName);
}

function createdLine(operations: Record<string, unknown>[]): string {
  const tasks = operations.map((operation) => objectOf(operation.task));
  if (tasks.length === 1) {
    const [task] = tasks;
    const due = textOf(task.dueAt);
    return `已生成“${textOf(task.title)}”的任务草稿${due ? `（截止 ${due}）` : ""}，请在右侧确认。`;
  }
  const titles = [...new Set(tasks.map((task) => `“${textOf(task.title)}”`))].join("、");
  return `已生成 ${tasks.length} 个任务草稿：${titles}，请在右侧确认。`;
}

function queryLines(queryResult: unknown, summary: string): string {
  const result = objectOf(queryResult);
  const items = listOf(result.items).filter(isJsonObject);
  if (items.length === 0) return `${summary || "没有找到符合条件的任务"}。`;
  const lines = items.slice(0, 3).map((item) => {
    const when = textOf(item.startAtText);
    return `${textOf(item.title)}${when && when !== "未设置" ? `（${when}）` : ""}`;
  });
  const total = typeof result.total === "number" ? result.total : items.length;
  return `找到 ${total} 个相关任务：\n${bullets(lines)}`;
}

/** What was applied: the actions of the applied tasks the request lists, else its first line's words. */
function appliedAction(input: string): string {
  const first = input.indexOf("{");
  if (first >= 0) {
    try {
      const parsed: unknown = JSON.parse(input.slice(first, input.lastIndexOf("}") + 1));
      const labels = [...new Set(listOf(objectOf(parsed).appliedTasks).filter(isJsonObject).map((task) => ACTION_LABELS[textOf(task.action)]).filter(Boolean))];
      if (labels.length > 0) return labels.join("/");
    } catch {
      // Read from the first line below.
    }
  }
  const head = input.split("\n", 1)[0];
  return /删除/.test(head) ? "删除" : /修改/.test(head) ? "修改" : "创建";
}

function applyLines(input: string, review: Record<string, unknown>, clarification: Record<string, unknown>): string {
  const titles = listOf(objectOf(clarification.target).titles).map(textOf).filter(Boolean);
  const action = appliedAction(input);
  const named = titles.length > 0 ? titles.map((title) => `「${title}」`).join("、") : "选中的";
  const head = `✔ 已应用${action}结果。我已经帮你应用${action}${named}任务。`;
  const issues = listOf(review.issues).filter(isJsonObject).map((issue) => textOf(issue.message)).filter(Boolean);
  if (issues.length === 0) return `${head}\n未发现明显的时间冲突或重复。`;
  return `${head}\n⚠️ 请留意：\n${bullets(issues)}`;
}

/** The user-facing reply of a task request, from the chain's structured results. */
export function writeFinalResponse(call: AgentCall): string {
  const json = call.inputJson ?? {};
  const input = textOf(json.userInput) || call.input;
  const clarification = objectOf(json.clarification);
  const execution = objectOf(json.execution);
  const todoIntent = textOf(json.todoIntent);
  if (todoIntent === "apply") return applyLines(input, objectOf(json.applyReview), clarification);
  const missing = listOf(clarification.missingFields).map(textOf).filter(Boolean);
  const riskReasons = listOf(clarification.riskReasons).map(textOf).filter(Boolean);
  if (json.blocked === true || clarification.canContinue === false) {
    const candidates = listOf(objectOf(clarification.target).titles).map(textOf).filter(Boolean);
    if (candidates.length > 1) return `⚠️ 找到多个匹配任务，请选择一个：\n${bullets(candidates)}`;
    const question = textOf(clarification.clarificationQuestion);
    return `⚠️ 还缺少${missing.join("、") || "必要信息"}：\n${bullets(missing.length > 0 ? missing : ["具体要处理的任务"])}${question ? `\n${question}` : ""}`;
  }
  const operations = listOf(execution.operations).filter(isJsonObject);
  if (todoIntent === "query") return queryLines(execution.queryResult, textOf(execution.executionSummary));
  if (operations.length === 0) return `这次没有生成任务变更：${textOf(execution.executionSummary) || "没有识别到可执行的操作"}。`;
  const creates = operations.filter((operation) => ["create", "upsert"].includes(textOf(operation.action)));
  const head = creates.length === operations.length ? createdLine(creates) : "✏️ 已生成修改预览，请确认后应用。";
  const changed = operations.filter((operation) => !creates.includes(operation)).map((operation) => `${ACTION_LABELS[textOf(operation.action)] ?? "修改"}「${taskTitle(operation) || textOf(objectOf(clarification.target).title)}」`);
  const risk = riskReasons.length > 0 && textOf(clarification.riskLevel) !== "" && textOf(clarification.riskLevel) !== "low"
    ? `\n⚠️ 请先核对风险：\n${bullets(riskReasons)}`
    : "";
  return `${head}${changed.length > 0 && creates.length !== operations.length ? `\n${bullets(changed)}` : ""}${risk}`;
}
