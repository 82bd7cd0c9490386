// The suggested next step for a task of the day: the agent's answer checked and cleaned, and a
// keyword-based fallback when the answer is missing or unusable.
import { isJsonObject, pickField, readJsonObject, readText, readTextField, type JsonObject } from './json-answer.js';
import { removeBlanks, stripMarkup } from './markup.js';

export type NextStepTaskType =
  | 'document'
  | 'research'
  | 'data'
  | 'code'
  | 'operation'
  | 'decision'
  | 'communication'
  | 'knowledge'
  | 'general';
export const NEXT_STEP_TASK_TYPES: readonly NextStepTaskType[] = [
  'document',
  'research',
  'data',
  'code',
  'operation',
  'decision',
  'communication',
  'knowledge',
  'general',
];

export interface NextStep {
  displayText: string;
  fullText: string;
  taskType: NextStepTaskType;
  targetType: 'task' | 'subtask';
  estimatedMinutes: number;
}

export interface NextStepSubtask {
  id?: string | number | null;
  name?: string | null;
  title?: string | null;
  completed?: boolean | null;
}

export interface NextStepInput {
  selectedDate: string;
  task: {
    id?: string | number | null;
    title?: string | null;
    description?: string | null;
    priority?: string | null;
    startAt?: number | null;
    dueAt?: number | null;
    source?: string | null;
    [extra: string]: unknown;
  };
  targetSubtask: NextStepSubtask | null;
  subtasks: NextStepSubtask[];
}

export const NEXT_STEP_MIN_MINUTES = 15;
export const NEXT_STEP_MAX_MINUTES = 60;
export const NEXT_STEP_FALLBACK_MINUTES = 25;
export const DISPLAY_TEXT_MAX_LENGTH = 34;
export const NEXT_STEP_DISPLAY_FALLBACK = '为「当前任务」整理执行清单';

/** Keyword groups, in the order that decides a task's type. */
export const NEXT_STEP_KEYWORD_GROUPS: ReadonlyArray<readonly [Exclude<NextStepTaskType, 'general'>, RegExp]> = [
  ['document', /周报|日报|月报|报告|文档|方案|材料|纪要|总结|复盘|稿|提纲|策划/i],
  ['research', /调研|竞品|市场|资料|案例|链接|搜索|研究/i],
  ['data', /数据|指标|转化|留存|订单|异常|统计|图表|口径/i],
  ['code', /代码|bug|接口|函数|测试|报错|修复|库存|构建|部署/i],
  ['operation', /活动|运营|渠道|素材|排期|社群|KOC|会员/i],
  ['decision', /对比|选择|决策|评估|优劣|风险|收益|推荐/i],
  ['communication', /邮件|通知|沟通|同步|催|回复|话术|会议|回访|客户/i],
  ['knowledge', /解读|解释|术语|白话|摘要|知识|责任书|合同/i],
];

type Texts = (short: string, title: string) => readonly [string, string];
const TEXT_GROUP_ORDER = ['document', 'research', 'data', 'code', 'communication', 'decision'] as const;
const NEXT_STEP_TEXTS: Record<(typeof TEXT_GROUP_ORDER)[number] | 'general', Texts> = {
  general: (o, t) => [`为「${o}」整理执行清单`, `为「${t}」整理一份可直接开始的执行清单，覆盖目标、关键步骤、待确认问题和第一项可交付结果。`],
  document: (o, t) => [`为「${o}」生成文档提纲`, `为「${t}」生成一份一/二级文档提纲，覆盖背景目标、核心内容、关键数据、风险问题和下一步计划。`],
  research: (o, t) => [`为「${o}」整理资料清单`, `为「${t}」整理一份资料清单，覆盖关键词组合、参考链接、可对比对象和初步结论摘要。`],
  data: (o, t) => [`为「${o}」列原因清单`, `为「${t}」列出一份可能原因清单，按技术、渠道、产品、运营维度分类，并附带需要验证的数据字段。`],
  code: (o, t) => [`为「${o}」整理排查清单`, `为「${t}」整理一份排查清单，覆盖复现步骤、可能问题文件、关键函数、最小失败测试和验证命令。`],
  communication: (o, t) => [`为「${o}」写沟通草稿`, `为「${t}」写一版可直接发送的沟通草稿，覆盖背景、需要对方确认的信息、截止时间和下一步动作。`],
  decision: (o, t) => [`为「${o}」生成对比表`, `为「${t}」生成一份决策支持对比表，覆盖关键方案、优劣势、风险收益、判断标准和推荐结论。`],
};

const ASSISTANT_VOICE = /需要我|我可以|请明确|告诉我|你希望|是否|吗$|下一步|执行这个任务|推进这个任务/;
const ACTION_WORDS = ['为', '生成', '整理', '提取', '列出', '撰写', '输出', '补一段', '定位', '设计', '汇总', '对比'];

function subtaskName(subtask: NextStepSubtask | null): string {
  if (!subtask) return '';
  return readText(subtask.name) || readText(subtask.title);
}

/** The display text cleaned, or "" when it is not a usable action line. */
export function normaliseDisplayText(text: string): string {
  const clean = removeBlanks(stripMarkup(text)).replace(/[。.!！]+$/, '');
  if (clean === '' || /[？?]$/.test(clean) || ASSISTANT_VOICE.test(clean)) return '';
  if (!ACTION_WORDS.some((word) => clean.includes(word))) return '';
  if (Array.from(clean).length > DISPLAY_TEXT_MAX_LENGTH) return '';
  return clean;
}

export function nextStepTaskTypeOf(text: string): NextStepTaskType {
  return NEXT_STEP_KEYWORD_GROUPS.find(([, pattern]) => pattern.test(text))?.[0] ?? 'general';
}

function shortTitle(title: string): string {
  const characters = Array.from(removeBlanks(title));
  return characters.length > 12 ? `${characters.slice(0, 12).join('')}...` : characters.join('');
}

/** The next step built from the task's own words, used when the agent gives nothing usable. */
export function fallbackNextStep(input: NextStepInput): NextStep {
  const title = readText(input.task.title) || '当前任务';
  const targetName = subtaskName(input.targetSubtask);
  const searched = [title, readText(input.task.description), targetName].join('\n');
  const textGroup = TEXT_GROUP_ORDER.find((group) =>
    NEXT_STEP_KEYWORD_GROUPS.some(([type, pattern]) => type === group && pattern.test(searched)),
  );
  const [display, full] = NEXT_STEP_TEXTS[textGroup ?? 'general'](shortTitle(title), title);
  const fullText = input.targetSubtask
    ? `${full}\n当前优先子任务：「${targetName}」。输出时先围绕这个子任务给出第一版可交付内容。`
    : full;
  return {
    displayText: normaliseDisplayText(display) || NEXT_STEP_DISPLAY_FALLBACK,
    fullText,
    taskType: nextStepTaskTypeOf(searched),
    targetType: input.targetSubtask ? 'subtask' : 'task',
    estimatedMinutes: NEXT_STEP_FALLBACK_MINUTES,
  };
}

function readMinutes(answer: JsonObject, fallback: number): number {
  const value = pickField(answer, ['estimatedMinutes', 'estimated_minutes']);
  const minutes = typeof value === 'number' ? value : typeof value === 'string' ? Number(value.trim()) : NaN;
  if (!Number.isFinite(minutes) || minutes === 0) return fallback;
  return Math.min(NEXT_STEP_MAX_MINUTES, Math.max(NEXT_STEP_MIN_MINUTES, Math.round(minutes)));
}

/** The next step from the agent's answer (text or parsed object), each unusable part from the fallback. */
export function readNextStep(answer: unknown, input: NextStepInput): NextStep {
  const fallback = fallbackNextStep(input);
  const json = isJsonObject(answer) ? answer : readJsonObject(answer);
  if (!json) return fallback;
  const taskType = readTextField(json, ['taskType', 'task_type']);
  const fullText = stripMarkup(readTextField(json, ['fullText', 'full_text'])).trim();
  return {
    displayText: normaliseDisplayText(readTextField(json, ['displayText', 'display_text'])) || fallback.displayText,
    fullText: fullText || fallback.fullText,
    taskType: (NEXT_STEP_TASK_TYPES as readonly string[]).includes(taskType) ? (taskType as NextStepTaskType) : fallback.taskType,
    targetType:
      readTextField(json, ['targetType', 'target_type']) === 'subtask' || input.targetSubtask ? 'subtask' : 'task',
    estimatedMinutes: readMinutes(json, fallback.estimatedMinutes),
  };
}
