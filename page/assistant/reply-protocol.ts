// The assistant's reply protocol: the reply text, then the task operations and the three
// follow-up inputs in tagged blocks. Composing writes it; `parseAiResponse` reads any reply,
// including ones a model wrote with unterminated, stray or repeated blocks.
import { readJsonArray } from './rules/json-answer';
import { stripMarkup, stripProtocolMarkup, takeTaggedBlocks } from './rules/markup';
import { normaliseOperation, readAiTask, type TaskOperation } from './task-operation';

export const EMPTY_REPLY_TEXT = '我已经处理好了。';
export const QUICK_REPLY_LIMIT = 3;

export interface ParsedReply {
  content: string;
  quickReplies: string[];
  operations: TaskOperation[];
}

/** The reply text without protocol blocks, or the fixed text when nothing readable is left. */
export function replyText(text: string): string {
  const clean = stripProtocolMarkup(text).trim();
  return stripMarkup(clean).trim() === '' ? EMPTY_REPLY_TEXT : clean;
}

/** Text, then the operations (when there are any), then the follow-ups, separated by blank lines. */
export function composeReply(text: string, operations: readonly unknown[], quickPrompts: readonly string[]): string {
  const parts = [replyText(text)];
  if (operations.length > 0) parts.push(`<todoOperations>${JSON.stringify(operations)}</todoOperations>`);
  parts.push(`<quickPrompts>${JSON.stringify(quickPrompts)}</quickPrompts>`);
  return parts.join('\n\n');
}

function parseBody(body: string): unknown {
  try {
    return JSON.parse(body.trim()) as unknown;
  } catch {
    return undefined;
  }
}

function parseArrayBody(body: string): unknown[] | null {
  const value = parseBody(body);
  return Array.isArray(value) ? value : readJsonArray(body);
}

export function parseAiResponse(reply: string, now: Date = new Date()): ParsedReply {
  const source = typeof reply === 'string' ? reply : '';
  const operationBlocks = takeTaggedBlocks(source, 'todoOperations');
  const workBlocks = takeTaggedBlocks(operationBlocks.rest, 'work');
  const promptBlocks = takeTaggedBlocks(workBlocks.rest, 'quickPrompts');

  const operations: TaskOperation[] = [];
  for (const body of operationBlocks.bodies) {
    for (const element of parseArrayBody(body) ?? []) {
      const operation = normaliseOperation(element, now);
      if (operation) operations.push(operation);
    }
  }
  let workCount = 0;
  for (const body of workBlocks.bodies) {
    const task = readAiTask(parseBody(body), now);
    if (!task) continue;
    operations.push({ action: 'upsert', task });
    workCount += 1;
  }

  const firstPrompts = promptBlocks.bodies.length > 0 ? parseArrayBody(promptBlocks.bodies[0]!) : null;
  const quickReplies = (firstPrompts ?? [])
    .map((item) => (typeof item === 'string' ? item.trim() : ''))
    .filter((item) => item !== '')
    .slice(0, QUICK_REPLY_LIMIT);

  let content = promptBlocks.rest.trim();
  if (content === '') {
    if (workCount > 0) content = `已提取 ${workCount} 个任务草稿，待你确认。`;
    else if (operations.some((operation) => operation.action === 'update')) content = '已更新右侧任务卡片。';
    else if (operations.some((operation) => operation.action === 'delete')) content = '已移除匹配任务卡片。';
    else content = '已分析当前输入，右侧任务卡片暂无变更。';
  }
  return { content, quickReplies, operations };
}
