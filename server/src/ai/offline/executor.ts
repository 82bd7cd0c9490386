import { type AgentCall, objectOf, textOf } from "./agent-call.js";
import { type ContextTask, defaultGroupOf, draftTasksOf, matchTasks, persistedTasksOf, sentenceDefaultsOf } from "./context-tasks.js";
import type { TodoIntent } from "./shared-rules.js";
import { readTaskSentence, type TaskFromSentence } from "./task-sentence.js";
import { readTimePhrases } from "./time-phrases.js";
import { classifyTodoAction } from "./todo-intent.js";

type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };
type Operation = { [key: string]: JsonValue };

interface Execution {
  operations: Operation[];
  queryResult: JsonValue;
  executionSummary: string;
}

function fullTask(call: AgentCall, task: TaskFromSentence, notes: string | null): Operation {
  return {
    action: "create",
    task: {
      title: task.title,
      startAt: task.startAt,
      dueAt: task.dueAt,
      priority: task.priority,
      status: "待开始",
      group: defaultGroupOf(call),
      reminderType: task.reminderType,
      repeatType: task.repeatType,
      source: "AI 对话",
      notes: notes ?? task.estimatedEndNote,
      subtasks: [],
    },
  };
}

/** "备忘录 {n}" blocks with "标题：" and "内容：" lines: one task per memo, its text as the notes. */
function memoBlocks(input: string): Array<{ title: string; content: string }> {
  const blocks = input.split(/\n\s*\n/).filter((block) => /^备忘录\s*\d+/.test(block.trim()));
  return blocks.map((block) => {
    const line = (label: string) => block.split("\n").find((text) => text.trim().startsWith(label))?.trim().slice(label.length).trim() ?? "";
    const content = line("内容：");
    return { title: line("标题："), content: content === "无正文" ? "" : content };
  });
}

function createOperations(call: AgentCall, input: string): Execution {
  const defaults = sentenceDefaultsOf(call);
  const memos = memoBlocks(input);
  const tasks = memos.length > 0
    ? memos.flatMap((memo) => readTaskSentence(memo.title || memo.content, call.now, defaults).slice(0, 1).map((task) => ({ task, notes: memo.content ? `来自备忘录：${memo.content.slice(0, 80)}` : null })))
    : readTaskSentence(input, call.now, defaults).map((task) => ({ task, notes: null }));
  const usable = tasks.filter(({ task }) => task.title !== "");
  if (usable.length === 0) return { operations: [], queryResult: null, executionSummary: "没有识别到任务标题，未生成任务" };
  return {
    operations: usable.map(({ task, notes }) => fullTask(call, task, notes)),
    queryResult: null,
    executionSummary: `生成 ${usable.length} 个新建任务草稿：${usable.map(({ task }) => `「${task.title}」`).join("、")}`,
  };
}

function targetOf(call: AgentCall, clarification: Record<string, unknown>, input: string): ContextTask | null {
  const target = objectOf(clarification.target);
  const id = textOf(target.id);
  const all = [...draftTasksOf(call), ...persistedTasksOf(call)];
  if (id) return all.find((task) => task.id === id) ?? { ...blankTask(), id, title: textOf(target.title) };
  const matches = matchTasks(call, input, classifyTodoAction(input).targetHint);
  return matches.length === 1 ? matches[0] : null;
}

function blankTask(): ContextTask {
  return { id: "", title: "", source: "persisted", startAt: null, dueAt: null, startAtText: "", dueAtText: "", startDate: "", group: "", status: "", subtasks: [], remoteTaskId: "", applied: true };
}

const PRIORITY_CHANGE: ReadonlyArray<readonly [RegExp, string]> = [
  [/(?:改|设|调|标)(?:成|为|到)?(?:高优先级|优先级高|高|紧急|重要)/, "high"],
  [/(?:改|设|调|标)(?:成|为|到)?(?:低优先级|优先级低|低|不急)/, "low"],
  [/(?:改|设|调|标)(?:成|为|到)?(?:中优先级|优先级中|中|普通)/, "medium"],
];
const STATUS_CHANGE: ReadonlyArray<readonly [RegExp, string]> = [
  [/(?:标记|标为|设为|改成|改为)[^，,。]{0,20}?完成|完成了|做完了/, "已完成"],
  [/进行中|开始做了/, "进行中"],
  [/阻塞|卡住/, "阻塞中"],
  [/待开始|还没开始/, "待开始"],
];

/** The fields an update names, read from the words after the change verb. */
function patchOf(call: AgentCall, input: string): Operation {
  const patch: Operation = {};
  const changeAt = input.search(/改成|改到|改为|换成|推迟到|延后到|提前到|挪到|移到|设为|设置为/);
  const newPart = changeAt >= 0 ? input.slice(changeAt) : input;
  const rename = /(?:改名为|改名成|标题改[成为]|名称改[成为]|名字改[成为])[「“"]?([^」”"，,。]+)/.exec(input);
  if (rename) patch.title = rename[1].trim();
  const priority = /优先级|紧急|重要|不急/.test(input) ? PRIORITY_CHANGE.find(([pattern]) => pattern.test(input))?.[1] : undefined;
  if (priority) patch.priority = priority;
  const status = STATUS_CHANGE.find(([pattern]) => pattern.test(input))?.[1];
  if (status) patch.status = status;
  const lead = /提前\s*(半|\d{1,3}|[一二两三四五六七八九十]{1,3})\s*(?:个)?\s*(分钟|分|小时|天|周|个月)/.exec(input);
  if (lead && /提醒/.test(input)) {
    const [task] = readTaskSentence(`提前${lead[1]}${lead[2]}提醒`, call.now, sentenceDefaultsOf(call));
    if (task) patch.reminderType = task.reminderType;
  }
  const times = readTimePhrases(newPart, call.now);
  if (!rename && (times.clock !== null || times.days.length > 0)) {
    const [task] = readTaskSentence(`${newPart.replace(/^(?:改成|改到|改为|换成|推迟到|延后到|提前到|挪到|移到|设为|设置为)/, "")}事项`, call.now, sentenceDefaultsOf(call));
    if (task) {
      patch.startAt = task.startAt;
      patch.dueAt = task.dueAt;
    }
  }
  const notes = /(?:补充备注|备注改[成为]|备注)[：:，,\s]*(.+)$/.exec(input);
  if (notes) patch.notes = notes[1].trim();
  return patch;
}

const SUBTASK_TEMPLATES = ["明确「{t}」的目标和交付物", "完成「{t}」的主要内容", "检查并收尾「{t}」"];

function targetedOperations(call: AgentCall, action: TodoIntent, clarification: Record<string, unknown>, input: string): Execution {
  const task = targetOf(call, clarification, input);
  if (!task) return { operations: [], queryResult: null, executionSummary: "没有唯一的目标任务，未做任何操作" };
  const target: Operation = task.id ? { targetId: task.id } : { matchName: task.title };
  if (action === "delete") {
    return { operations: [{ action: "delete", ...target }], queryResult: null, executionSummary: `生成删除「${task.title}」的预览` };
  }
  if (action === "decompose") {
    // Existing steps stay; the templates fill up to three, and no more than five are kept.
    const templates = SUBTASK_TEMPLATES.map((template) => ({ title: template.replace("{t}", task.title), completed: false }));
    const subtasks = [...task.subtasks, ...templates.slice(0, Math.max(0, 3 - task.subtasks.length))].slice(0, 5);
    return { operations: [{ action: "update", ...target, patch: { subtasks } }], queryResult: null, executionSummary: `把「${task.title}」拆成 ${subtasks.length} 个子任务` };
  }
  const patch = patchOf(call, input);
  if (Object.keys(patch).length === 0) return { operations: [], queryResult: null, executionSummary: `没有识别到「${task.title}」要修改的字段` };
  return { operations: [{ action: "update", ...target, patch }], queryResult: null, executionSummary: `生成修改「${task.title}」的预览：${Object.keys(patch).join("、")}` };
}

function queryOperations(call: AgentCall, input: string): Execution {
  const hint = classifyTodoAction(input).targetHint.replace(/今天|明天|后天|本周|这周|所有|全部|我的|有哪些|还有|什么|列出|查看|查询/g, "");
  const all = [...persistedTasksOf(call), ...draftTasksOf(call).filter((task) => !task.remoteTaskId)];
  const phrases = readTimePhrases(input, call.now);
  const day = phrases.days[0]?.date;
  const isoDay = day ? `${day.year}-${String(day.month).padStart(2, "0")}-${String(day.day).padStart(2, "0")}` : "";
  const found = all.filter((task) => (hint.length >= 2 ? task.title.includes(hint) : true) && (isoDay ? task.startDate === isoDay : true));
  const items = found.slice(0, 10).map((task) => ({ id: task.id, title: task.title, startAtText: task.startAtText, dueAtText: task.dueAtText, status: task.status, kind: task.source }));
  return {
    operations: [],
    queryResult: { total: found.length, items },
    executionSummary: found.length > 0 ? `找到 ${found.length} 个相关任务` : "没有找到符合条件的任务",
  };
}

/** The structured result of a task request: operations, a query result or why nothing was done. */
export function execute(call: AgentCall): Execution {
  const json = call.inputJson ?? {};
  const input = textOf(json.userInput) || call.input;
  const clarification = objectOf(json.clarification);
  const given = textOf(json.todoIntent) as TodoIntent;
  const action: TodoIntent = ["create", "delete", "update", "query", "decompose", "apply"].includes(given) ? given : classifyTodoAction(input).todoIntent;
  if (clarification.canContinue === false) return { operations: [], queryResult: null, executionSummary: "缺少必要信息，未执行任务操作" };
  switch (action) {
    case "create":
      return createOperations(call, input);
    case "query":
      return queryOperations(call, input);
    case "apply":
      return { operations: [], queryResult: null, executionSummary: "任务已经通过应用按钮入库" };
    default:
      return targetedOperations(call, action, clarification, input);
  }
}

export function answerExecutor(call: AgentCall): string {
  return JSON.stringify(execute(call));
}
