// The today view's snapshot, shared by the today window and the main window's view: the last
// day shown, so a window opens with something at once. It names its user, and one account
// never starts from another's snapshot. A device that has never shown a day, with nobody signed
// in, starts from a marked sample day instead.
import { readJson, writeJson } from '../foundation/storage';
import { TODAY_VIEW_SNAPSHOT_KEY } from '../foundation/storage-keys';
import { readMemoCard, type MemoCard, type MemoSourceKey } from '../assistant/memo-record';
import { DAY_SECONDS, dayStartSeconds } from './today-calendar';
import type { TodayTask } from './today-task';

export interface TodaySnapshot {
  seedDate: string;
  userId: string | null;
  tasks: TodayTask[];
  memos: MemoCard[];
}

export type TodayStart =
  | { kind: 'snapshot'; tasks: TodayTask[]; memos: MemoCard[] }
  | { kind: 'sample'; tasks: TodayTask[]; memos: MemoCard[] }
  | { kind: 'empty'; tasks: []; memos: [] };

export const SAMPLE_TASK_ID_PREFIX = 'todo_sample_';

const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object';
const numberOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** A stored task, or null when it is not one; unknown priorities read as medium. */
export function readTodayTask(value: unknown): TodayTask | null {
  if (!isObject(value) || typeof value.key !== 'string' || typeof value.id !== 'string') return null;
  const reminder = isObject(value.reminder) && numberOrNull(value.reminder.triggerAt) !== null
    ? { triggerAt: value.reminder.triggerAt as number, recurrence: 'once' as const, lastTriggeredAt: null }
    : null;
  const priority = value.priority === 'high' || value.priority === 'low' ? value.priority : 'medium';
  const subtasks = Array.isArray(value.subtasks)
    ? value.subtasks.filter(isObject).map((subtask) => ({ id: text(subtask.id), name: text(subtask.name), completed: subtask.completed === true }))
    : [];
  return {
    key: value.key,
    id: value.id,
    isRepeatOccurrence: value.isRepeatOccurrence === true,
    templateTodoId: typeof value.templateTodoId === 'string' ? value.templateTodoId : null,
    occurrenceAt: numberOrNull(value.occurrenceAt),
    occurrenceReminderAt: numberOrNull(value.occurrenceReminderAt),
    occurrenceCompletedAt: numberOrNull(value.occurrenceCompletedAt),
    occurrenceManualStatus: typeof value.occurrenceManualStatus === 'string' ? value.occurrenceManualStatus : null,
    isOwner: value.isOwner !== false,
    name: text(value.name),
    description: text(value.description),
    source: text(value.source),
    priority,
    startAt: numberOrNull(value.startAt),
    dueAt: numberOrNull(value.dueAt),
    reminder,
    createdAt: numberOrNull(value.createdAt) ?? 0,
    completed: value.completed === true,
    collapsed: value.collapsed === true,
    expanded: value.collapsed !== true,
    deletedAt: numberOrNull(value.deletedAt),
    subtasks,
  };
}

const readList = <T>(list: unknown[], read: (value: unknown) => T | null): T[] =>
  list.map(read).filter((item): item is T => item !== null);

/** What the view starts from for `userId` on `today`. */
export function readTodayStart(today: string, userId: string | null, nowMs = Date.now()): TodayStart {
  const stored = readJson<unknown>(TODAY_VIEW_SNAPSHOT_KEY, null);
  // A signed-in user sees their own cache and day at once; the example is for nobody's device.
  if (!isObject(stored)) return userId === null ? { kind: 'sample', ...sampleDay(today, nowMs) } : { kind: 'empty', tasks: [], memos: [] };
  const sameUser = (typeof stored.userId === 'string' ? stored.userId : null) === userId;
  if (!sameUser || stored.seedDate !== today || !Array.isArray(stored.tasks) || !Array.isArray(stored.memos)) {
    return { kind: 'empty', tasks: [], memos: [] };
  }
  return { kind: 'snapshot', tasks: readList(stored.tasks, readTodayTask), memos: readList(stored.memos, readMemoCard) };
}

/** The last snapshot of that user for `today`, or nothing. */
export function readUserSnapshot(today: string, userId: string | null): { tasks: TodayTask[]; memos: MemoCard[] } | null {
  const start = readTodayStart(today, userId);
  return start.kind === 'snapshot' ? start : null;
}

export function writeTodaySnapshot(snapshot: TodaySnapshot): void {
  writeJson(TODAY_VIEW_SNAPSHOT_KEY, snapshot);
}

export function isSampleTask(task: Pick<TodayTask, 'id'>): boolean {
  return task.id.startsWith(SAMPLE_TASK_ID_PREFIX);
}

// The sample day: an example spread over every section of the timeline.

interface SampleTaskPlan {
  name: string;
  description: string;
  /** Hours from the day's start (UTC+8). */
  start: number;
  hours: number;
  priority: TodayTask['priority'];
  completed?: boolean;
  subtasks?: string[];
}

const SAMPLE_TASKS: readonly SampleTaskPlan[] = [
  { name: '回复客户的报价邮件', description: '昨天没来得及处理', start: -15, hours: 1, priority: 'high' },
  { name: '季度复盘材料', description: '周五前交给团队', start: -20, hours: 50, priority: 'medium', subtasks: ['整理数据', '写结论'] },
  { name: '赶早班高铁', description: '', start: 5.5, hours: 0.5, priority: 'medium' },
  { name: '晨会同步进度', description: '', start: 9, hours: 0.5, priority: 'high', completed: true, subtasks: ['准备要点', '记录待办'] },
  { name: '写周报', description: '本周重点和下周计划', start: 10, hours: 1, priority: 'high' },
  { name: '修复登录接口报错', description: '', start: 11, hours: 1, priority: 'medium' },
  { name: '竞品调研', description: '看三家的定价页', start: 14, hours: 1.5, priority: 'medium', subtasks: ['收集链接', '整理对比'] },
  { name: '分析转化数据', description: '', start: 15.5, hours: 1, priority: 'low' },
  { name: '和设计同步新版首页', description: '', start: 17, hours: 0.5, priority: 'medium' },
  { name: '健身', description: '', start: 19, hours: 1, priority: 'low' },
  { name: '读书半小时', description: '', start: 21, hours: 0.5, priority: 'low' },
  { name: '整理明天的待办', description: '', start: 22, hours: 0.5, priority: 'medium' },
];

const SAMPLE_MEMOS: ReadonlyArray<{ title: string; content: string; sourceKey: MemoSourceKey; source: string; daysAgo: number }> = [
  { title: '新品发布会的想法', content: '开场先讲用户故事，再讲功能。', sourceKey: 'manual', source: '手动创建', daysAgo: 0 },
  { title: '周报写作要点', content: '结果先行，数据说话，风险要写清楚。', sourceKey: 'ai', source: 'AI 对话', daysAgo: 1 },
  { title: '客户回访记录', content: '对价格敏感，希望有年付优惠。', sourceKey: 'wechat', source: '微信', daysAgo: 3 },
  { title: '项目排期讨论', content: '第二阶段延后一周，先做登录改版。', sourceKey: 'feishu', source: '飞书', daysAgo: 5 },
  { title: '报销提醒', content: '出差的发票月底前交给财务。', sourceKey: 'dingtalk', source: '钉钉', daysAgo: 8 },
  { title: '团队周会纪要', content: '下周起站会改到十点。', sourceKey: 'wecom', source: '企业微信', daysAgo: 12 },
  { title: '值得一读的文章', content: '关于专注力管理的长文，周末细读。', sourceKey: 'browser', source: '浏览器', daysAgo: 18 },
  { title: '读书笔记', content: '先完成，再完美。', sourceKey: 'notion', source: 'Notion', daysAgo: 26 },
];

export function sampleDay(date: string, nowMs = Date.now()): { tasks: TodayTask[]; memos: MemoCard[] } {
  const dayStart = dayStartSeconds(date);
  const tasks = SAMPLE_TASKS.map((plan, index): TodayTask => {
    const startAt = Math.round(dayStart + plan.start * 3600);
    const id = `${SAMPLE_TASK_ID_PREFIX}${index + 1}`;
    return {
      key: id,
      id,
      isRepeatOccurrence: false,
      templateTodoId: null,
      occurrenceAt: null,
      occurrenceReminderAt: null,
      occurrenceCompletedAt: null,
      occurrenceManualStatus: null,
      isOwner: true,
      name: plan.name,
      description: plan.description,
      source: '手动创建',
      priority: plan.priority,
      startAt,
      dueAt: Math.round(startAt + plan.hours * 3600),
      reminder: { triggerAt: startAt - 15 * 60, recurrence: 'once', lastTriggeredAt: null },
      createdAt: dayStart - DAY_SECONDS,
      completed: plan.completed === true,
      collapsed: false,
      expanded: true,
      deletedAt: null,
      subtasks: (plan.subtasks ?? []).map((name, subIndex) => ({ id: `${id}_${subIndex + 1}`, name, completed: plan.completed === true })),
    };
  });
  const nowSeconds = Math.floor(nowMs / 1000);
  const memos = SAMPLE_MEMOS.map((memo, index): MemoCard => ({
    id: `memo_sample_${index + 1}`,
    title: memo.title,
    content: memo.content,
    source: memo.source,
    sourceKey: memo.sourceKey,
    createdAt: nowSeconds - memo.daysAgo * DAY_SECONDS - index * 600,
    deletedAt: null,
  }));
  return { tasks, memos };
}
