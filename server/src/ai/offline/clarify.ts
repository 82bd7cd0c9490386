import { type AgentCall, isJsonObject, listOf, objectOf, textOf } from "./agent-call.js";
import { type ContextTask, matchTasks, sentenceDefaultsOf } from "./context-tasks.js";
import type { Clarification, TodoIntent } from "./shared-rules.js";
import { readTaskSentence } from "./task-sentence.js";
import { classifyTodoAction, isMemoConversion } from "./todo-intent.js";

const TODO_INTENTS: readonly TodoIntent[] = ["create", "delete", "update", "query", "decompose", "apply"];
const UPDATE_FIELDS = /时间|提醒|优先级|标题|名称|名字|改名|备注|分组|状态|完成|开始|截止|结束|改成|改到|改为|推迟|延后|提前到|挪到|移到|换成|设为|标记|标为/;

const ACTION_NAMES: Record<TodoIntent, string> = { create: "创建", delete: "删除", update: "修改", query: "查询", decompose: "拆分", apply: "应用" };

function base(summary: string): Clarification {
  return {
    canContinue: true,
    needsClarification: false,
    missingFields: [],
    clarificationQuestion: "",
    defaultsUsed: [],
    target: { id: "", ids: [], title: "", titles: [], source: "none" },
    riskLevel: null,
    riskReasons: [],
    riskSummary: "",
    summary,
  };
}

function stop(summary: string, missing: string[], question: string, titles: string[] = []): Clarification {
  return { ...base(summary), canContinue: false, needsClarification: true, missingFields: missing, clarificationQuestion: question, target: { ...base("").target, titles } };
}

function actionOf(json: Record<string, unknown>, input: string): TodoIntent {
  const given = textOf(json.todoIntent) as TodoIntent;
  return TODO_INTENTS.includes(given) ? given : classifyTodoAction(input).todoIntent;
}

function hintOf(json: Record<string, unknown>, input: string, action: TodoIntent): string {
  const raw = textOf(json.todoIntentRaw);
  const first = raw.indexOf("{");
  if (first >= 0) {
    try {
      const parsed: unknown = JSON.parse(raw.slice(first, raw.lastIndexOf("}") + 1));
      const hint = isJsonObject(parsed) ? textOf(parsed.targetHint) : "";
      if (hint) return hint;
    } catch {
      // The hint is taken from the input below.
    }
  }
  return classifyTodoAction(input).targetHint || (action === "create" ? "" : input);
}

function located(clarification: Clarification, task: ContextTask): Clarification {
  return { ...clarification, target: { id: task.id, ids: [task.id], title: task.title, titles: [task.title], source: task.source } };
}

function candidatesQuestion(action: TodoIntent, tasks: ContextTask[]): string {
  const listed = tasks.slice(0, 5).map((task) => `「${task.title}」${task.startAtText && task.startAtText !== "未设置" ? `（${task.startAtText}）` : ""}`).join("、");
  return `找到多个匹配的任务：${listed}。请告诉我要${ACTION_NAMES[action]}的是哪一个（任务名称、时间或分组）。`;
}

function clarifyCreate(call: AgentCall, input: string): Clarification {
  if (isMemoConversion(input)) return base("把备忘录分别转换成独立任务");
  const [first] = readTaskSentence(input, call.now, sentenceDefaultsOf(call));
  if (!first || first.title === "") {
    return stop("没有识别到任务内容", ["任务标题"], "你想创建什么任务？请告诉我要做的事情，例如“明天下午3点提交周报”。");
  }
  return { ...base(`创建任务「${first.title}」`), defaultsUsed: first.defaults };
}

function clarifyTargeted(call: AgentCall, input: string, action: TodoIntent, hint: string): Clarification {
  const matches = matchTasks(call, input, hint);
  const name = ACTION_NAMES[action];
  if (matches.length === 0) {
    const missing = action === "delete" ? ["任务名称/时间/分组/具体目标"] : ["目标任务"];
    return stop(`没有找到要${name}的任务`, missing, `没有找到匹配的任务，请告诉我要${name}的任务名称、时间或分组。`);
  }
  if (matches.length > 1) {
    const missing = action === "delete" ? ["任务名称/时间/分组/具体目标"] : ["目标任务"];
    const stopped = stop(`有 ${matches.length} 个任务可能是${name}目标`, missing, candidatesQuestion(action, matches), matches.map((task) => task.title));
    if (action === "delete") return { ...stopped, riskLevel: "high", riskReasons: ["删除目标不唯一，可能误删任务"], riskSummary: "删除范围不明确，可能误删其他任务" };
    if (action === "update") return { ...stopped, riskLevel: "medium", riskReasons: ["修改目标不唯一，可能改错任务"], riskSummary: "目标不唯一，可能改错任务" };
    return stopped;
  }
  const [task] = matches;
  if (action === "update" && !UPDATE_FIELDS.test(input)) {
    return located(stop(`已找到任务「${task.title}」，但不清楚要改什么`, ["要修改的字段"], `要把「${task.title}」的哪一项改成什么？例如时间、提醒、优先级或标题。`), task);
  }
  const clarification = located(base(`${name}任务「${task.title}」`), task);
  if (action === "delete") {
    const stored = task.source === "persisted" || task.remoteTaskId !== "";
    return stored
      ? { ...clarification, riskLevel: "high", riskReasons: ["删除已入库任务，删除后无法恢复"], riskSummary: "删除已入库任务不可恢复，请确认目标无误" }
      : { ...clarification, riskLevel: "low", riskReasons: ["删除右侧未应用的草稿"], riskSummary: "只删除草稿，不影响已入库任务" };
  }
  if (action === "update") {
    return { ...clarification, riskLevel: "low", riskReasons: task.source === "persisted" ? ["修改已入库任务会覆盖原有内容"] : [], riskSummary: "普通修改" };
  }
  return clarification;
}

/** The applied tasks an apply request names (the JSON of the apply review request), else by title. */
function clarifyApply(call: AgentCall, input: string): Clarification {
  const first = input.indexOf("{");
  let applied: Array<{ id: string; title: string; action: string }> = [];
  if (first >= 0) {
    try {
      const parsed: unknown = JSON.parse(input.slice(first, input.lastIndexOf("}") + 1));
      applied = listOf(objectOf(parsed).appliedTasks)
        .filter(isJsonObject)
        .map((task) => ({ id: textOf(task.remoteTaskId) || textOf(task.id), title: textOf(task.title), action: textOf(task.action) }))
        .filter((task) => task.id || task.title);
    } catch {
      applied = [];
    }
  }
  if (applied.length === 0) {
    applied = matchTasks(call, input, "").map((task) => ({ id: task.id, title: task.title, action: "" }));
  }
  if (applied.length === 0) {
    return stop("无法确定刚刚应用的任务", ["已应用任务"], "我没找到刚刚应用的任务。请告诉我任务名称，或在右侧重新点击应用。");
  }
  const clarification = base(`应用 ${applied.length} 个任务`);
  const deletes = applied.some((task) => task.action === "delete");
  const updates = applied.some((task) => task.action === "update");
  return {
    ...clarification,
    ...(deletes
      ? { riskLevel: "high" as const, riskReasons: ["应用删除会移除已入库任务，删除后无法恢复"], riskSummary: "删除已应用，请确认没有删错" }
      : updates
        ? { riskLevel: "low" as const, riskReasons: ["应用修改会覆盖已入库任务的原有内容"], riskSummary: "修改已应用，请核对改动" }
        : {}),
    target: { id: applied[0].id, ids: applied.map((task) => task.id), title: applied[0].title, titles: applied.map((task) => task.title), source: "persisted" },
  };
}

/** Whether the task request can go on, what is missing and what it risks. */
export function clarify(call: AgentCall): Clarification {
  const json = call.inputJson ?? {};
  const input = textOf(json.userInput) || call.input;
  const action = actionOf(json, input);
  switch (action) {
    case "create":
      return clarifyCreate(call, input);
    case "query":
      return base("先按宽泛条件查询");
    case "apply":
      return clarifyApply(call, input);
    default:
      return clarifyTargeted(call, input, action, hintOf(json, input, action));
  }
}

export function answerClarify(call: AgentCall): string {
  return JSON.stringify(clarify(call));
}
