import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { MAX_READ_CHARACTERS } from "../src/ai/offline/agent-call.js";
import { AGENT_OPENINGS, type AgentKey } from "../src/ai/offline/agents.js";
import { offlineAnswer } from "../src/ai/offline/responder.js";
import { agentMessages } from "./helpers/ai-stream.js";

// Wednesday 16 December 2026, 10:00 local time, as the page writes it into the instructions.
const TIME_FACTS = "当前本地时间：2026/12/16周三 10:00:00\n今天日期：2026/12/16周三";
const LATE_EVENING = "当前本地时间：2026/12/16周三 21:30:00";

const opening = (agent: AgentKey) => AGENT_OPENINGS.find(([key]) => key === agent)![1];

function ask(agent: AgentKey, input: unknown, context: Record<string, unknown> = {}, facts = TIME_FACTS): string {
  const text = typeof input === "string" ? input : JSON.stringify(input);
  const messages = agentMessages(opening(agent), text, context, facts) as Array<{ role: "system" | "user"; content: string }>;
  return offlineAnswer({ messages, temperature: 0, includeUsage: false }, 0);
}

const askJson = (agent: AgentKey, input: unknown, context: Record<string, unknown> = {}, facts = TIME_FACTS) =>
  JSON.parse(ask(agent, input, context, facts)) as Record<string, any>;

const create = (userInput: string, context: Record<string, unknown> = {}, facts = TIME_FACTS) =>
  askJson("todoExecutor", { userInput, intent: "todo", todoIntent: "create", clarification: { canContinue: true } }, context, facts);

// 16 December 2026 in UTC+8, as Unix seconds at the given local clock time.
const at = (day: number, hour: number, minute = 0) => Date.UTC(2026, 11, day, hour - 8, minute) / 1000;

const persisted = (id: string, title: string, start: [number, number, number] | null, end: [number, number, number] | null, group = "今日任务") => ({
  id,
  title,
  startAt: start ? at(...start) : null,
  dueAt: end ? at(...end) : null,
  group,
  kind: "persisted",
});

describe("offline responder: routing", () => {
  test("intent: the keyword rules, and a statement with a time or a reminder is a task", () => {
    const cases: Array<[string, string]> = [
      ["明天下午3点提交周报，提前30分钟提醒我", "todo"],
      ["把备忘录转成待办", "todo"],
      ["提醒我给妈妈打电话", "todo"],
      ["明天几点开会？", "chat"],
      ["今天天气怎么样？", "chat"],
      ["帮我写一份周报", "dotodo"],
      ["帮我记一下：车停在B2", "memo"],
      ["解释一下什么是OKR", "chat"],
    ];
    for (const [input, intent] of cases) {
      const answer = askJson("intent", input);
      assert.equal(answer.intent, intent, input);
      assert.ok(typeof answer.reason === "string" && Array.from(answer.reason).length <= 20, input);
    }
  });

  test("intent: an action on a task the context holds is a task request", () => {
    const board = { persistedTasks: [persisted("p-1", "周会", [17, 10, 0], [17, 11, 0])] };
    assert.equal(askJson("intent", "删除周会", board).intent, "todo");
    assert.equal(askJson("intent", "把周会改到明天下午4点", board).intent, "todo");
    assert.equal(askJson("intent", "删除周会", {}).intent, "chat");
  });

  test("todoIntent: apply, decompose, query, delete, update, then create; a reminder lead is no update", () => {
    const cases: Array<[string, string, string]> = [
      ["明天下午3点提交周报，提前30分钟提醒我", "create", ""],
      ["帮我应用创建「提交周报」任务", "apply", ""],
      ["把周会拆成子任务", "decompose", "周会"],
      ["查看今天的任务", "query", "今天"],
      ["删除写周报的任务", "delete", "写周报"],
      ["把周会改到明天下午4点", "update", "周会"],
      ["周五前完成方案，提前1天提醒", "create", ""],
    ];
    for (const [input, todoIntent, targetHint] of cases) {
      const answer = askJson("todoIntent", input);
      assert.equal(answer.todoIntent, todoIntent, input);
      assert.equal(answer.targetHint, targetHint, input);
    }
  });
});

describe("offline responder: task executor", () => {
  test("the sentence from a chat to a reminder: one create with all eleven fields", () => {
    const answer = create("明天下午3点提交周报，提前30分钟提醒我");
    assert.equal(answer.operations.length, 1);
    const [{ action, task }] = answer.operations;
    assert.equal(action, "create");
    assert.deepEqual(Object.keys(task).sort(), ["dueAt", "group", "notes", "priority", "reminderType", "repeatType", "source", "startAt", "status", "subtasks", "title"]);
    assert.deepEqual(
      { title: task.title, startAt: task.startAt, dueAt: task.dueAt, reminderType: task.reminderType, source: task.source, repeatType: task.repeatType },
      { title: "提交周报", startAt: "明天 09:00", dueAt: "明天 15:00", reminderType: "30min", source: "AI 对话", repeatType: "single" },
    );
    assert.equal(answer.queryResult, null);
  });

  test("titles keep only the action, object or scene", () => {
    const cases: Array<[string, string]> = [
      ["后天我要开会", "开会"],
      ["周六下午三点开会", "开会"],
      ["明天下午三点提醒我给张三回电话", "给张三回电话"],
      ["周五六点半吃饭", "吃饭"],
      ["今晚写周报", "写周报"],
      ["下周一前提交方案", "提交方案"],
      ["紧急：明天上午十点半和王总开会", "和王总开会"],
    ];
    for (const [input, title] of cases) assert.equal(create(input).operations[0].task.title, title, input);
  });

  test("times: a single time is the start with an estimated end, unless a deadline word makes it the due time", () => {
    const cases: Array<[string, string, string, string | null]> = [
      ["早上九点半开会", "今天 09:30", "今天 10:30", "今天 10:30"],
      ["今晚10点健身", "今天 22:00", "今天 23:00", "今天 23:00"],
      ["明天22:30处理材料", "明天 22:30", "明天 23:30", "明天 23:30"],
      ["周六下午三点开会", "周六 15:00", "周六 16:00", "周六 16:00"],
      ["周六晚上六点打游戏", "周六 18:00", "周六 20:00", "周六 20:00"],
      ["今晚10点前提交", "今天 09:00", "今天 22:00", null],
      ["今晚11点半打游戏", "今天 23:30", "明天 01:30", "明天 01:30"],
      ["12月20日下午两点面试", "12月20日 14:00", "12月20日 15:00", "12月20日 15:00"],
      ["下周三写方案", "下周三 09:00", "下周三 18:00", null],
      ["明天下午两点到四点开会", "明天 14:00", "明天 16:00", null],
      ["明天9:30-11:00面试", "明天 09:30", "明天 11:00", null],
      ["今晚写周报", "今天 19:00", "今天 20:00", "今天 20:00"],
      ["明天上午开会", "明天 09:00", "明天 10:00", "明天 10:00"],
    ];
    for (const [input, startAt, dueAt, estimatedTo] of cases) {
      const { task } = create(input).operations[0];
      assert.equal(task.startAt, startAt, input);
      assert.equal(task.dueAt, dueAt, input);
      if (estimatedTo === null) assert.equal(task.notes, null, input);
      else assert.ok(String(task.notes).startsWith(`结束时间还没定，已按默认时长估算到 ${estimatedTo}`), input);
    }
  });

  test("one task per named day, all with the same title", () => {
    const answer = create("周五周六八点吃饭");
    assert.deepEqual(
      answer.operations.map((operation: { task: { title: string; startAt: string } }) => [operation.task.title, operation.task.startAt]),
      [
        ["吃饭", "周五 08:00"],
        ["吃饭", "周六 08:00"],
      ],
    );
  });

  test("memos turned into tasks: one create per memo, titled by the memo, its text as the notes", () => {
    const input = [
      "请把下面每条备忘录分别转换成一条独立任务。",
      "每条备忘录只能生成一条 create 任务，备忘录之间互相独立，不能把一条备忘录当成另一条任务的子任务。",
      "备忘录标题优先作为任务标题；备忘录正文只能作为对应任务的 notes，不要从正文自动拆成 subtasks，除非用户明确要求拆分。",
      "不要合并备忘录，不要建立父任务/子任务关系。",
      "",
      "备忘录 1\n标题：周五交房租\n内容：转账给房东",
      "",
      "备忘录 2\n标题：买猫粮\n内容：无正文",
    ].join("\n");
    assert.equal(askJson("todoIntent", input).todoIntent, "create");
    const clarification = askJson("clarify", { userInput: input, intent: "todo", todoIntent: "create", todoIntentRaw: "" });
    assert.equal(clarification.canContinue, true);
    const answer = create(input);
    assert.deepEqual(
      answer.operations.map((operation: { task: Record<string, unknown> }) => [operation.task.title, operation.task.startAt, operation.task.notes]),
      [
        ["交房租", "周五 09:00", "来自备忘录：转账给房东"],
        ["买猫粮", "今天 09:00", null],
      ],
    );
  });

  test("reminder lead, preference default, repeat and priority words", () => {
    const preferences = { userPreferences: { defaultReminderPreference: { reminderTypeForNewTodos: "1day" } } };
    const cases: Array<[string, Record<string, string>]> = [
      ["明天上午10点开会", { reminderType: "1day", repeatType: "single", priority: "medium" }],
      ["明天上午10点开会，提前10分钟提醒我", { reminderType: "10min" }],
      ["周五交报告，提前一周提醒", { reminderType: "1week" }],
      ["每天早上8点吃药", { repeatType: "daily", title: "吃药" }],
      ["每周一上午9点开周会", { repeatType: "weekly", title: "开周会" }],
      ["紧急：今天下午修复登录问题", { priority: "high" }],
      ["有空时整理书架，不急", { priority: "low" }],
    ];
    for (const [input, expected] of cases) {
      const { task } = create(input, preferences).operations[0];
      for (const [field, value] of Object.entries(expected)) assert.equal(task[field], value, `${input}: ${field}`);
    }
  });
});

describe("offline responder: clarification and targeted actions", () => {
  const context = {
    persistedTasks: [persisted("p-1", "提交周报", [17, 9, 0], [17, 15, 0]), persisted("p-2", "提交周报材料", [18, 9, 0], [18, 18, 0]), persisted("p-3", "客户回访", null, null)],
    draftTasks: [{ id: "pending_a", title: "周会", kind: "draft", applied: false, startAt: null, dueAt: null }],
  };
  const clarify = (userInput: string, todoIntent: string) => askJson("clarify", { userInput, intent: "todo", todoIntent, todoIntentRaw: ask("todoIntent", userInput, context) }, context);

  test("create continues on a title with the defaults it used; without one it asks for the title", () => {
    const withTitle = clarify("明天下午3点提交周报，提前30分钟提醒我", "create");
    assert.equal(withTitle.canContinue, true);
    assert.deepEqual(withTitle.defaultsUsed.map((entry: { field: string }) => entry.field), ["startAt"]);
    assert.equal(withTitle.riskLevel, null);
    const withoutTitle = clarify("明天下午3点", "create");
    assert.equal(withoutTitle.canContinue, false);
    assert.deepEqual(withoutTitle.missingFields, ["任务标题"]);
  });

  test("a delete matching two titles stops and asks which, listing both", () => {
    const answer = clarify("删除周报", "delete");
    assert.equal(answer.canContinue, false);
    assert.equal(answer.needsClarification, true);
    assert.match(answer.clarificationQuestion, /提交周报」.*提交周报材料」/);
    assert.deepEqual(answer.target.titles, ["提交周报", "提交周报材料"]);
    assert.equal(answer.riskLevel, "high");
    const execution = askJson("todoExecutor", { userInput: "删除周报", intent: "todo", todoIntent: "delete", clarification: answer }, context);
    assert.deepEqual(execution.operations, [], "a deletion is never guessed");
    const reply = ask("finalResponse", { userInput: "删除周报", intent: "todo", todoIntent: "delete", clarification: answer, execution, blocked: true }, context);
    assert.equal(reply, "⚠️ 找到多个匹配任务，请选择一个：\n• 提交周报\n• 提交周报材料");
  });

  test("targeted actions on exactly one task: drafts first, stored deletions high risk", () => {
    const deletion = clarify("删除客户回访", "delete");
    assert.deepEqual([deletion.canContinue, deletion.target.id, deletion.target.source, deletion.riskLevel], [true, "p-3", "persisted", "high"]);
    const execution = askJson("todoExecutor", { userInput: "删除客户回访", intent: "todo", todoIntent: "delete", clarification: deletion }, context);
    assert.deepEqual(execution.operations, [{ action: "delete", targetId: "p-3" }]);

    const update = clarify("把周会改到明天下午4点", "update");
    assert.deepEqual([update.target.id, update.target.source, update.riskLevel], ["pending_a", "draft", "low"]);
    const patch = askJson("todoExecutor", { userInput: "把周会改到明天下午4点", intent: "todo", todoIntent: "update", clarification: update }, context);
    assert.deepEqual(patch.operations, [{ action: "update", targetId: "pending_a", patch: { startAt: "明天 16:00", dueAt: "明天 17:00" } }]);

    const patches: Array<[string, Record<string, unknown>]> = [
      ["把客户回访的优先级改成高", { priority: "high" }],
      ["把客户回访标记为已完成", { status: "已完成" }],
      ["标记客户回访完成", { status: "已完成" }],
      ["客户回访的提醒改成提前10分钟", { reminderType: "10min" }],
      ["把客户回访改名为回访王总", { title: "回访王总" }],
    ];
    for (const [input, expected] of patches) {
      const clarification = clarify(input, "update");
      assert.equal(clarification.target.id, "p-3", input);
      const result = askJson("todoExecutor", { userInput: input, intent: "todo", todoIntent: "update", clarification }, context);
      assert.deepEqual(result.operations, [{ action: "update", targetId: "p-3", patch: expected }], input);
    }

    const vague = clarify("修改客户回访", "update");
    assert.deepEqual([vague.canContinue, vague.missingFields], [false, ["要修改的字段"]]);

    const decompose = clarify("把客户回访拆成子任务", "decompose");
    const split = askJson("todoExecutor", { userInput: "把客户回访拆成子任务", intent: "todo", todoIntent: "decompose", clarification: decompose }, context);
    assert.equal(split.operations[0].targetId, "p-3");
    assert.equal(split.operations[0].patch.subtasks.length, 3);
    assert.ok(split.operations[0].patch.subtasks.every((subtask: { title: string; completed: boolean }) => subtask.title.includes("客户回访") && !subtask.completed));

    const withSteps = { persistedTasks: [{ ...persisted("p-9", "年终总结", null, null), subtasks: [{ id: "s1", name: "收集数据", completed: true }] }] };
    const kept = askJson("todoExecutor", { userInput: "把年终总结拆成子任务", intent: "todo", todoIntent: "decompose", clarification: { canContinue: true, target: { id: "p-9" } } }, withSteps);
    const steps = kept.operations[0].patch.subtasks as Array<{ title: string; completed: boolean }>;
    assert.deepEqual(steps[0], { title: "收集数据", completed: true });
    assert.equal(steps.length, 3);
  });

  test("an apply names the applied tasks and carries the risk of what it did", () => {
    const applyText = (action: string) => `帮我应用这 1 个任务\n${JSON.stringify({ appliedTasks: [{ action, id: "p-3", remoteTaskId: "p-3", title: "客户回访" }] })}`;
    const cases: Array<[string, string | null]> = [["create", null], ["update", "low"], ["delete", "high"]];
    for (const [action, riskLevel] of cases) {
      const answer = clarify(applyText(action), "apply");
      assert.deepEqual([answer.canContinue, answer.target.ids, answer.target.titles, answer.riskLevel], [true, ["p-3"], ["客户回访"], riskLevel], action);
    }
    const unknown = clarify("帮我应用刚才那个", "apply");
    assert.deepEqual([unknown.canContinue, unknown.missingFields], [false, ["已应用任务"]]);
  });

  test("query continues on broad terms and answers from stored tasks and drafts", () => {
    const clarification = clarify("有哪些周报任务", "query");
    assert.equal(clarification.summary, "先按宽泛条件查询");
    const answer = askJson("todoExecutor", { userInput: "有哪些周报任务", intent: "todo", todoIntent: "query", clarification }, context);
    assert.deepEqual(answer.operations, []);
    assert.deepEqual(answer.queryResult.items.map((item: { title: string }) => item.title), ["提交周报", "提交周报材料"]);
  });
});

describe("offline responder: apply review", () => {
  const applyText = (tasks: Array<Record<string, unknown>>) => `帮我应用这 ${tasks.length} 个任务\n这是用户点击应用按钮后的事后检查请求。\n${JSON.stringify({ appliedTasks: tasks })}`;
  const review = (tasks: Array<Record<string, unknown>>, board: Array<Record<string, unknown>>) =>
    askJson("applyReview", { userInput: applyText(tasks), intent: "todo", todoIntent: "apply", clarification: {}, appliedAfterUserAction: true }, { persistedTasks: board });
  const applied = (id: string, title: string, start: number | null, end: number | null, action = "create") => ({ action, id, remoteTaskId: id, title, startAt: start, dueAt: end, group: "今日任务" });

  test("checks full times against other tasks, never against the applied task itself", () => {
    const meeting = persisted("m", "周会", [17, 10, 0], [17, 11, 0]);
    const cases: Array<[string, Record<string, unknown>, string, string[]]> = [
      ["overlap", applied("a", "写方案", at(17, 10, 30), at(17, 12, 0)), "warning", ["time_conflict"]],
      ["ten minutes after", applied("a", "写方案", at(17, 11, 10), at(17, 12, 0)), "info", ["too_close"]],
      ["same hours another day", applied("a", "写方案", at(18, 10, 0), at(18, 11, 0)), "none", []],
      ["no due time", applied("a", "写方案", at(18, 10, 0), null), "info", ["missing_time"]],
      ["a duplicate", applied("a", "周会", at(17, 14, 0), at(17, 15, 0)), "warning", ["possible_duplicate"]],
    ];
    for (const [name, task, severity, types] of cases) {
      const board = [meeting, persisted("a", String(task.title), null, null)];
      const answer = review([task], board);
      assert.equal(answer.severity, severity, name);
      assert.deepEqual(answer.issues.map((issue: { type: string }) => issue.type), types, name);
    }
  });

  test("an applied deletion is not checked", () => {
    const answer = review([applied("m", "周会", at(17, 10, 0), at(17, 11, 0), "delete")], [persisted("x", "周会", [17, 10, 0], [17, 11, 0])]);
    assert.equal(answer.severity, "none");
    assert.deepEqual(answer.issues, []);
  });
});

// What the page drops from suggestions and replaces in execution replies.
const ASSISTANT_VOICE = /请明确|需要我|是否需要我|我可以|我会|我将|你希望AI|希望AI|告诉我|请告诉|用户|助手|系统|agent|模型|产出的内容类型|例如[:：]|[？?]$|需要.*吗$/i;
const FORBIDDEN_CLAIMS = [/已为你.*执行/, /已.*执行.*任务/, /已执行并应用/, /成功入库/, /已入库/, /已应用任务/, /应用任务「/, /已创建任务/, /成功创建任务/, /任务已保存/, /正式写入/, /写入数据库/, /保存到任务/, /状态.*已标记/, /标记为[「“"]?已完成/, /当前状态为/, /任务\s*ID/i];

describe("offline responder: replies", () => {
  test("the final reply: drafts await confirmation, applies say what was applied and what to watch", () => {
    const userInput = "明天下午3点提交周报，提前30分钟提醒我";
    const execution = create(userInput);
    const draft = ask("finalResponse", { userInput, intent: "todo", todoIntent: "create", clarification: { canContinue: true }, execution, blocked: false });
    assert.equal(draft, "已生成“提交周报”的任务草稿（截止 明天 15:00），请在右侧确认。");
    const applyText = `帮我应用创建「提交周报」任务\n这是用户点击应用按钮后的事后检查请求；任务已经按现有应用逻辑入库或删除，请只检查时间冲突、时间过近、疑似重复或缺少时间，并给出提醒。\n${JSON.stringify({ appliedTasks: [{ action: "create", title: "提交周报" }] })}`;
    const applyInput = { userInput: applyText, intent: "todo", todoIntent: "apply", clarification: { target: { titles: ["提交周报"] } }, blocked: false };
    const clean = ask("finalResponse", { ...applyInput, applyReview: { severity: "none", issues: [] } });
    assert.match(clean, /^✔ 已应用创建结果。我已经帮你应用创建「提交周报」任务。\n未发现明显的时间冲突或重复。$/);
    const conflict = ask("finalResponse", { ...applyInput, applyReview: { severity: "warning", issues: [{ type: "time_conflict", message: "「提交周报」与「周会」时间重叠" }] } });
    assert.match(conflict, /• 「提交周报」与「周会」时间重叠/);
  });

  test("suggestions: three short texts in the user's voice for every state", () => {
    const states: Array<Record<string, unknown>> = [
      { userInput: "明天下午3点提交周报", intent: "todo", todoIntent: "create", clarification: { canContinue: true }, execution: create("明天下午3点提交周报") },
      { userInput: "删除周报", intent: "todo", todoIntent: "delete", clarification: { canContinue: false, missingFields: ["任务名称/时间/分组/具体目标"] }, blocked: true },
      { userInput: "帮我应用", intent: "todo", todoIntent: "apply", applyReview: { issues: [{ type: "too_close" }] } },
      { userInput: "帮我执行这个任务：周六打游戏", intent: "dotodo", doTodoReview: { requiresConfirmation: false }, blocked: true },
      { userInput: "删除客户文件", intent: "dotodo", doTodoReview: { requiresConfirmation: true }, blocked: true },
      { userInput: "你好", intent: "chat" },
      { userInput: "记一下", intent: "memo" },
    ];
    for (const state of states) {
      const suggestions = askJson("suggestions", state) as unknown as string[];
      assert.ok(Array.isArray(suggestions) && suggestions.length === 3 && new Set(suggestions).size === 3, JSON.stringify(state));
      for (const text of suggestions) {
        assert.ok(Array.from(text).length <= 32 && text.trim() !== "" && !ASSISTANT_VOICE.test(text.replace(/\s+/g, "")), text);
      }
    }
  });

  test("chat answers questions about now from the stated time and is honest that it runs offline", () => {
    assert.equal(ask("chat", "现在几点了？"), "现在是 2026年12月16日 周三 10:00。");
    assert.equal(ask("chat", "今天星期几"), "现在是 2026年12月16日 周三 10:00。");
    for (const question of ["给我讲讲相对论", "今天天气怎么样？"]) assert.match(ask("chat", question), /离线/, question);
  });

  test("execution review: file deletion is high risk and needs confirmation until the user confirms", () => {
    const first = askJson("dotodoReview", "帮我删除客户文件夹里的旧文件");
    assert.deepEqual([first.riskLevel, first.requiresConfirmation, first.executionCategory], ["high", true, "file_deletion"]);
    const confirmed = askJson("dotodoReview", "确认执行，删除刚才说的文件");
    assert.deepEqual([confirmed.riskLevel, confirmed.requiresConfirmation], ["high", false]);
    assert.ok(confirmed.riskReasons.length > 0);
    const games = askJson("dotodoReview", "帮我执行这个任务：周六打游戏");
    assert.deepEqual([games.executable, games.needsClarification], [false, true]);
    assert.match(games.clarificationQuestion, /游戏计划/);
  });

  test("the executing agent never claims that anything was stored, applied or carried out", () => {
    const inputs: Array<Record<string, unknown>> = [
      { userInput: "帮我执行这个任务：写一份项目进展汇报", blocked: false, review: null },
      { userInput: "帮我执行这个任务：已完成任务的复盘", blocked: false, review: null },
      { userInput: "帮我删除客户文件夹里的旧文件", blocked: true, review: null },
      { userInput: "帮我执行这个任务：周六打游戏", blocked: true, review: null },
      { userInput: "确认执行，删除刚才说的文件", blocked: false, review: { riskLevel: "high", riskReasons: ["不可逆"], requiresConfirmation: false, executable: true } },
    ];
    for (const input of inputs) {
      const reply = ask("dotodo", { ...input, intent: "dotodo" });
      assert.ok(reply.length > 0);
      for (const pattern of FORBIDDEN_CLAIMS) assert.ok(!pattern.test(reply), `${pattern} in ${reply}`);
    }
  });

  test("replies hold no emoji pictures, which the window's fonts cannot draw", () => {
    const userInput = "明天下午3点提交周报";
    const replies = [
      ask("finalResponse", { userInput, intent: "todo", todoIntent: "create", clarification: { canContinue: true }, execution: create(userInput), blocked: false }),
      ask("finalResponse", { userInput: "查一下周报", intent: "todo", todoIntent: "query", execution: { queryResult: { items: [] } } }),
      ask("finalResponse", { userInput: "帮我应用", intent: "todo", todoIntent: "apply", applyReview: { issues: [] } }),
      ask("finalResponse", { userInput: "随便", intent: "todo", todoIntent: "create", clarification: { canContinue: true }, execution: { operations: [] } }),
      ask("chat", "现在几点了？"),
      ask("chat", "给我讲讲相对论"),
      ask("memo", "帮我记一下：车停在B2"),
      ask("memo", "记一下"),
      ask("dotodo", { userInput: "帮我执行这个任务：写一份项目进展汇报", blocked: false, review: null, intent: "dotodo" }),
      ask("dotodo", { userInput: "帮我执行这个任务：周六打游戏", blocked: true, review: null, intent: "dotodo" }),
    ];
    for (const reply of replies) assert.ok(!/[\u{1F000}-\u{1FAFF}\u{2705}]/u.test(reply), reply);
  });

  test("the next step follows the keyword groups", () => {
    const step = askJson("todayNextStep", { selectedDate: "2026-12-16", task: { id: "t", title: "写周报" }, targetSubtask: null, subtasks: [] });
    assert.deepEqual([step.displayText, step.taskType, step.targetType, step.estimatedMinutes], ["为「写周报」生成文档提纲", "document", "task", 25]);
  });

  test("an evening request: a time past midnight lands on the next day", () => {
    const { task } = create("今晚11点半打游戏", {}, LATE_EVENING).operations[0];
    assert.deepEqual([task.startAt, task.dueAt], ["今天 23:30", "明天 01:30"]);
  });
});

describe("offline responder: long input", () => {
  test("the word rules read only the first few thousand characters, and every agent still answers in its format", () => {
    const padded = `${"备注".repeat(MAX_READ_CHARACTERS / 2)}明天下午3点提交周报`;
    const { task } = create(padded).operations[0];
    assert.deepEqual([task.startAt, task.dueAt], ["今天 09:00", "今天 18:00"], "the time beyond the limit is not read");
    const hostile = "任务".repeat(400_000);
    for (const [agent] of AGENT_OPENINGS) {
      const answer = ask(agent, { userInput: hostile, intent: "todo", todoIntent: "create", clarification: { canContinue: true } });
      assert.ok(answer.length > 0 && answer.length < 10_000, agent);
    }
  });
});
