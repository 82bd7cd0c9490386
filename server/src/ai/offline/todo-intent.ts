import { removeBlanks, type TodoIntent } from "./shared-rules.js";

/** The task action, in the instruction's precedence: apply, decompose, query, delete, update, create. */
const ACTIONS: ReadonlyArray<readonly [TodoIntent, RegExp, string]> = [
  ["apply", /应用|入库|保存修改|确认创建|确认删除|提交右侧任务|帮我应用/, "用户确认应用右侧任务"],
  ["decompose", /拆成|拆分|拆解|分解|子任务|步骤/, "用户要拆分任务"],
  ["query", /查询|查看|有哪些|有什么|列出|多少|几个|清单|列表|show|list/i, "用户要查看任务"],
  ["delete", /删除|删掉|移除|取消|不要了|不做了|去掉/, "用户要删除任务"],
  // Only change words: a reminder lead such as 提前30分钟提醒 belongs to a new task.
  ["update", /修改|更新|调整|改成|改到|改为|改一下|改下|改名|换成|推迟|延后|延期|提前到|挪到|移到|标记|标为|设为|设置为|完成了|做完了|补充备注/, "用户要修改已有任务"],
];

const HINT_NOISE =
  /^(?:请|帮我|麻烦|把|将|我要|我想|要)+|(?:删除|删掉|移除|取消|去掉|修改|更新|调整|拆成|拆分|拆解|分解|查看|查询|列出|标记|标为)|(?:的?(?:任务|待办|todo))|(?:这个|那个|一下|吧)|(?:改成|改到|改为|换成|推迟|延后|提前到|挪到|移到|设为|设置为|子任务|步骤).*$/gi;

/** The task the input names, for actions that need one: the input without its verbs and fillers. */
export function targetHintOf(input: string, action: TodoIntent): string {
  if (action === "create" || action === "apply") return "";
  return removeBlanks(input.replace(HINT_NOISE, "")).replace(/^[，,。.！!？?；;、]+|[，,。.！!？?；;、]+$/g, "").slice(0, 30);
}

/** The request to turn memos into tasks lists them as "备忘录 {n}" blocks with a "标题：" line. */
export function isMemoConversion(input: string): boolean {
  return /^备忘录\s*\d+\s*$/m.test(input) && /^标题：/m.test(input);
}

export function classifyTodoAction(input: string): { todoIntent: TodoIntent; targetHint: string; reason: string } {
  // Its fixed wording speaks of subtasks and splitting only to forbid them.
  if (isMemoConversion(input)) return { todoIntent: "create", targetHint: "", reason: "把备忘录转换成任务" };
  const found = ACTIONS.find(([, pattern]) => pattern.test(input));
  const todoIntent = found?.[0] ?? "create";
  return { todoIntent, targetHint: targetHintOf(input, todoIntent), reason: found?.[2] ?? "用户要新建任务" };
}

export function answerTodoIntent(input: string): string {
  return JSON.stringify(classifyTodoAction(input));
}
