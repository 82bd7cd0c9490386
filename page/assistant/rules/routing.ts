// Which chain an input goes to, and which task action a task request asks for: the model's JSON
// answer when it gives a known value, else keyword rules on the answer and the input together.
import { readJsonObject, readText } from './json-answer.js';

export type PrimaryIntent = 'chat' | 'todo' | 'dotodo' | 'memo';
export const PRIMARY_INTENTS: readonly PrimaryIntent[] = ['chat', 'todo', 'dotodo', 'memo'];

export type TodoIntent = 'create' | 'delete' | 'update' | 'query' | 'decompose' | 'apply';
export const TODO_INTENTS: readonly TodoIntent[] = ['create', 'delete', 'update', 'query', 'decompose', 'apply'];

export const DOTODO_PATTERN =
  /dotodo|帮我执行|开始做|帮我做|帮我写|帮我回复|处理这个任务|执行这个(todo|待办|任务)|确认执行|继续执行|确认继续|我确认|按这个做/;

export const MEMO_PHRASES: readonly string[] = [
  '创建备忘录',
  '创建一条备忘录',
  '创建一个备忘录',
  '新建备忘录',
  '新建一条备忘录',
  '新建一个备忘录',
  '加入备忘录',
  '添加到备忘录',
  '保存到备忘录',
  '存到备忘录',
  '记到备忘录',
  '写到备忘录',
  '记录一条备忘录',
  '记一条备忘录',
  '写一条备忘录',
  '备忘录记',
  '帮我记一下',
  '记录一下',
  '存起来作为备忘录',
  '作为备忘录',
];

export const TODO_PATTERN =
  /todo|任务|待办|创建todo|创建待办|生成任务卡片|加入待办|添加到待办|设个提醒|设置提醒|安排任务|新建任务|删除任务|修改任务|查询任务|查看任务|有哪些任务|列出任务|拆成子任务|应用|入库|保存修改/;

export const TODO_INTENT_KEYWORDS: ReadonlyArray<readonly [TodoIntent, RegExp]> = [
  ['apply', /应用|入库|保存修改|确认创建|确认删除|提交右侧任务|帮我应用/],
  ['decompose', /拆|拆解|分解|子任务|步骤/],
  ['delete', /删除|移除|取消|不要/],
  ['update', /修改|更新|调整|改成|改到|改为|标记|完成|优先级|提醒|时间/],
  ['query', /查询|查看|有哪些|列出|多少|几个|清单|列表|show|list/],
];

/** The text the keyword rules look at: answer and input together, blanks removed, lower case. */
export function routingText(answer: string, input: string): string {
  return `${answer}${input}`.replace(/\s+/g, '').toLowerCase();
}

/** Whether `first` occurs and one of `later` occurs after it; linear, unlike `first.*(a|b)`. */
export function occursAfter(text: string, first: string, later: readonly string[]): boolean {
  const start = text.indexOf(first);
  if (start < 0) return false;
  const tail = text.slice(start + first.length);
  return later.some((word) => tail.includes(word));
}

/** A memo-to-task phrase: 从备忘录, 根据备忘录, 备忘录 … todo/待办/任务, 把备忘录 … todo/待办/任务. */
export function isMemoToTask(text: string): boolean {
  if (text.includes('从备忘录') || text.includes('根据备忘录')) return true;
  return occursAfter(text, '备忘录', ['todo', '待办', '任务']);
}

export function primaryIntentByKeywords(answer: string, input: string): PrimaryIntent {
  const text = routingText(answer, input);
  if (DOTODO_PATTERN.test(text)) return 'dotodo';
  if (MEMO_PHRASES.some((phrase) => text.includes(phrase)) && !isMemoToTask(text)) return 'memo';
  if (TODO_PATTERN.test(text)) return 'todo';
  return 'chat';
}

export function todoIntentByKeywords(answer: string, input: string): TodoIntent {
  const text = routingText(answer, input);
  return TODO_INTENT_KEYWORDS.find(([, pattern]) => pattern.test(text))?.[0] ?? 'create';
}

function knownValue<T extends string>(value: unknown, known: readonly T[]): T | undefined {
  const text = readText(value).toLowerCase();
  return (known as readonly string[]).includes(text) ? (text as T) : undefined;
}

/** The intent agent's answer: JSON field `intent` when known, else the keyword rules. */
export function readPrimaryIntent(answer: string, input: string): PrimaryIntent {
  const json = readJsonObject(answer);
  return (json && knownValue(json.intent, PRIMARY_INTENTS)) ?? primaryIntentByKeywords(answer, input);
}

/** The task-action agent's answer: JSON field `todoIntent` (or `intent`) when known, else keywords. */
export function readTodoIntent(answer: string, input: string): TodoIntent {
  const json = readJsonObject(answer);
  const fromJson = json ? (knownValue(json.todoIntent, TODO_INTENTS) ?? knownValue(json.intent, TODO_INTENTS)) : undefined;
  return fromJson ?? todoIntentByKeywords(answer, input);
}
