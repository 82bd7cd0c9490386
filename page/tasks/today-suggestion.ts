// The next step the today view suggests: its target, the cache key that says when the target
// changed, the local rule-based suggestion, the panel texts and the stored suggestions.
import { readJson, writeJson } from '../foundation/storage';
import { TODAY_NEXT_STEP_CACHE_KEY } from '../foundation/storage-keys';
import type { TodaySubtask, TodayTask } from './today-task';

export interface NextStepSuggestion {
  displayText: string;
  fullText: string;
  taskType: string;
  targetType: 'task' | 'subtask';
  estimatedMinutes: number;
  cacheKey: string;
  /** Milliseconds. */
  createdAt: number;
  taskId: string;
  subtaskId: string;
}

export const NEXT_STEP_CACHE_LIMIT = 80;
const LOCAL_ESTIMATED_MINUTES = 25;
const SHORT_NAME_LENGTH = 12;

/** The hash of the cache key: (hash × 31 + unit) as a signed 32-bit integer, absolute value in base 36. */
export function textHash(text: string): string {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(index)) | 0;
  return Math.abs(hash).toString(36);
}

/** The first open subtask, which the suggestion should centre on. */
export function targetSubtaskOf(task: TodayTask): TodaySubtask | null {
  return task.subtasks.find((subtask) => !subtask.completed) ?? null;
}

export function nextStepCacheKey(selectedDate: string, task: TodayTask, subtask: TodaySubtask | null): string {
  const values = [
    selectedDate,
    task.key,
    task.name,
    task.description,
    task.priority,
    task.startAt ?? 0,
    task.dueAt ?? 0,
    task.source,
    subtask?.id ?? '',
    subtask?.name ?? '',
    task.subtasks.map((item) => `${item.id}:${item.name}:${item.completed ? 1 : 0}`).join('|'),
  ];
  return `next_${task.key}_${subtask?.id ?? 'task'}_${textHash(values.join('::'))}`;
}

interface SuggestionRule {
  pattern: RegExp;
  taskType: string;
  display: (short: string) => string;
  full: (name: string) => string;
}

const SUGGESTION_RULES: readonly SuggestionRule[] = [
  {
    pattern: /周报|日报|月报|报告|文档|方案|材料|纪要|总结|复盘|稿|提纲|策划/,
    taskType: 'document',
    display: (short) => `为「${short}」生成文档提纲`,
    full: (name) => `为「${name}」生成一份一/二级文档提纲，覆盖背景目标、核心内容、关键数据、风险问题和下一步计划。`,
  },
  {
    pattern: /调研|竞品|市场|资料|案例|链接|搜索|研究/,
    taskType: 'research',
    display: (short) => `为「${short}」整理资料清单`,
    full: (name) => `为「${name}」整理一份资料清单，覆盖关键词组合、参考链接、可对比对象和初步结论摘要。`,
  },
  {
    pattern: /数据|指标|转化|留存|订单|异常|统计|图表|口径/,
    taskType: 'data',
    display: (short) => `为「${short}」列原因清单`,
    full: (name) => `为「${name}」列出一份可能原因清单，按技术、渠道、产品、运营维度分类，并附带需要验证的数据字段。`,
  },
  {
    pattern: /代码|bug|接口|函数|测试|报错|修复|库存|构建|部署/,
    taskType: 'code',
    display: (short) => `为「${short}」整理排查清单`,
    full: (name) => `为「${name}」整理一份排查清单，覆盖复现步骤、可能问题文件、关键函数、最小失败测试和验证命令。`,
  },
  {
    pattern: /邮件|通知|沟通|同步|催|回复|话术|会议|回访|客户/,
    taskType: 'communication',
    display: (short) => `为「${short}」写沟通草稿`,
    full: (name) => `为「${name}」写一版可直接发送的沟通草稿，覆盖背景、需要对方确认的信息、截止时间和下一步动作。`,
  },
];

const GENERAL_RULE: SuggestionRule = {
  pattern: /$^/,
  taskType: 'general',
  display: (short) => `为「${short}」整理执行清单`,
  full: (name) => `为「${name}」整理一份可直接开始的执行清单，覆盖目标、关键步骤、待确认问题和第一项可交付结果。`,
};

/** The suggestion made without the assistant, by keyword rules over the task and its target subtask. */
export function localSuggestion(
  task: TodayTask,
  subtask: TodaySubtask | null,
  cacheKey: string,
  nowMs: number,
): NextStepSuggestion {
  const name = task.name || '当前任务';
  const compact = name.replace(/\s+/g, '');
  const short = Array.from(compact).length > SHORT_NAME_LENGTH ? `${Array.from(compact).slice(0, SHORT_NAME_LENGTH).join('')}...` : compact;
  const searched = [task.name, task.description, subtask?.name ?? ''].join('\n');
  const rule = SUGGESTION_RULES.find((candidate) => candidate.pattern.test(searched)) ?? GENERAL_RULE;
  let fullText = rule.full(name);
  if (subtask) fullText += `\n当前优先子任务：「${subtask.name}」。输出时先围绕这个子任务给出第一版可交付内容。`;
  return {
    displayText: rule.display(short),
    fullText,
    taskType: rule.taskType,
    targetType: subtask ? 'subtask' : 'task',
    estimatedMinutes: LOCAL_ESTIMATED_MINUTES,
    cacheKey,
    createdAt: nowMs,
    taskId: task.key,
    subtaskId: subtask?.id ?? '',
  };
}

export interface NextStepPanelText {
  headline: string;
  detail: string;
}

/** The panel's two lines for a day with no shown task, no open task, or a target. */
export function nextStepPanelText(
  shownCount: number,
  target: TodayTask | null,
  detail: string,
): NextStepPanelText {
  if (shownCount === 0) {
    return { headline: '今天还没有可执行的任务。', detail: '需要我帮你把脑中最占注意力的一件事整理成任务吗？' };
  }
  if (target === null) {
    return { headline: '今天的任务都处理完了。', detail: '需要我帮你复盘今天的完成记录，顺手整理明天第一步吗？' };
  }
  return { headline: `建议你先处理「${target.name}」。`, detail };
}

export const GENERATING_TEXT = '正在生成可执行下一步...';

// The stored suggestions, shared by every window: cacheKey -> suggestion, the 80 newest.

function isSuggestion(value: unknown): value is NextStepSuggestion {
  const record = value as Partial<NextStepSuggestion> | null;
  return record !== null && typeof record === 'object' && typeof record.displayText === 'string' && typeof record.fullText === 'string';
}

export function readNextStepCache(): Record<string, NextStepSuggestion> {
  const stored = readJson<unknown>(TODAY_NEXT_STEP_CACHE_KEY, {});
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return {};
  const cache: Record<string, NextStepSuggestion> = {};
  for (const [key, value] of Object.entries(stored)) if (isSuggestion(value)) cache[key] = value;
  return cache;
}

export function trimNextStepCache(
  cache: Record<string, NextStepSuggestion>,
  limit = NEXT_STEP_CACHE_LIMIT,
): Record<string, NextStepSuggestion> {
  const newest = Object.entries(cache)
    .sort(([, a], [, b]) => (Number(b.createdAt) || 0) - (Number(a.createdAt) || 0))
    .slice(0, limit);
  return Object.fromEntries(newest);
}

export function storeNextStep(suggestion: NextStepSuggestion): Record<string, NextStepSuggestion> {
  const cache = trimNextStepCache({ ...readNextStepCache(), [suggestion.cacheKey]: suggestion });
  writeJson(TODAY_NEXT_STEP_CACHE_KEY, cache);
  return cache;
}
