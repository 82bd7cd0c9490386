// The context message every agent receives: a few lines that say what the data means, then one
// line of JSON with the user's preferences, the task field schema, stored tasks and drafts.
import type { TaskGroup } from '../tasks/task-record';
import {
  PRIORITY_LABELS,
  REMINDER_LABELS,
  REPEAT_LABELS,
  TASK_PRIORITIES,
  TASK_STATUSES,
  type RepeatType,
} from '../tasks/task-vocabulary';
import type { ContextVariant } from './agents';
import type { UserPreferences } from './preferences';

export const CONTEXT_TASK_LIMIT = 30;
export const CONTEXT_DRAFT_LIMIT = 30;
export const CONTEXT_SUBTASK_LIMIT = 8;

/** What the context needs of a task; the page's task records have all of it. */
export interface ContextTask {
  id: string;
  title: string;
  startAt: number | null;
  dueAt: number | null;
  priority: string;
  status: string;
  group: string;
  reminderType: string;
  repeatType: string;
  source: string;
  notes: string;
  subtasks: ReadonlyArray<{ id: string; name: string; completed: boolean }>;
}

/** A draft card beside the chat: a task the assistant proposed, not yet (or just) applied. */
export interface DraftContextTask extends ContextTask {
  applied: boolean;
  pendingAction?: 'create' | 'update' | 'delete';
  remoteTaskId?: string | null;
  originalTask?: Pick<ContextTask, 'id' | 'title' | 'startAt' | 'dueAt' | 'status' | 'group'> | null;
}

const GENERAL_LINES = [
  '下面是当前上下文，仅用于理解用户意图和回答问题，不代表必须创建或修改任务。',
  'persistedTasks：已经入库的任务看板数据。',
  'draftTasks：右侧任务列表里的未应用草稿。',
];
const TASK_LINES = [
  '下面是当前任务上下文，分为两个互相独立的数据集。',
  'taskFieldSchema：这是右侧任务详情面板真实支持的字段、枚举和可选分组。生成任务卡片时必须严格使用它。',
  'persistedTasks：已经入库的任务看板数据，可用于查询、解释、匹配已有任务。',
  'draftTasks：右侧任务列表里的未应用草稿，是 AI 生成或用户修改后暂存的数据，还没有入库。',
  '如果 draftTasks 和 persistedTasks 指向同一个任务但内容冲突，修改/删除时优先以 draftTasks 为准。',
  'targetId 必须使用对应数据集里的 id；如果目标是 draftTasks，就用草稿 id；如果目标是 persistedTasks，就用已入库任务 id。',
];

const SCHEMA_REPEAT_TYPES: readonly RepeatType[] = ['single', 'daily', 'workday', 'weekly', 'monthly', 'yearly'];
const UNSET = '未设置';
const pad = (value: number) => String(value).padStart(2, '0');

function usableSeconds(value: number | null): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : null;
}

function dateTimeText(seconds: number | null): string {
  if (seconds === null) return UNSET;
  const date = new Date(seconds * 1000);
  return `${date.getFullYear()}年${date.getMonth() + 1}月${date.getDate()}日 ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

function dateText(seconds: number | null): string {
  if (seconds === null) return UNSET;
  const date = new Date(seconds * 1000);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function taskSummary(task: ContextTask) {
  const startAt = usableSeconds(task.startAt);
  const dueAt = usableSeconds(task.dueAt);
  return {
    id: task.id,
    title: task.title,
    startAt,
    dueAt,
    startAtText: dateTimeText(startAt),
    dueAtText: dateTimeText(dueAt),
    startDate: dateText(startAt),
    dueDate: dateText(dueAt),
    priority: task.priority,
    status: task.status,
    group: task.group,
    reminderType: task.reminderType,
    repeatType: task.repeatType,
    source: task.source,
    notes: task.notes,
    subtasks: task.subtasks
      .slice(0, CONTEXT_SUBTASK_LIMIT)
      .map((subtask) => ({ id: subtask.id, name: subtask.name, completed: subtask.completed })),
  };
}

export function taskFieldSchema(taskGroups: readonly TaskGroup[]) {
  const groups = taskGroups.map((group) => group.name).filter((name) => typeof name === 'string' && name.trim() !== '');
  return {
    outputTaskFields: {
      title: '简洁的任务标题，只保留动作、对象或场景，不含时间词',
      startAt: '开始时间，本地时间文本，例如“今天 09:30”；缺省为“今天 09:00”',
      dueAt: '截止时间，本地时间文本，例如“明天 18:00”；缺省为“今天 18:00”',
      priority: [...TASK_PRIORITIES],
      status: [...TASK_STATUSES],
      group: groups.length > 0 ? groups : ['今日任务'],
      reminderType: ['due', '10min', '30min', 'today-18', '1day', '1week', '1month'],
      repeatType: [...SCHEMA_REPEAT_TYPES],
      source: '固定字符串：AI 对话',
      notes: 'AI 写的简短说明，不照抄用户原话',
      subtasks: [{ title: 'string', completed: false }],
    },
    fieldLabels: {
      priority: { ...PRIORITY_LABELS },
      status: Object.fromEntries(TASK_STATUSES.map((status) => [status, status])),
      reminderType: { ...REMINDER_LABELS },
      repeatType: Object.fromEntries(SCHEMA_REPEAT_TYPES.map((type) => [type, REPEAT_LABELS[type]])),
    },
  };
}

export interface ContextSources {
  tasks: readonly ContextTask[];
  draftTasks: readonly DraftContextTask[];
  taskGroups: readonly TaskGroup[];
  preferences: UserPreferences;
}

export function buildContextMessage(variant: ContextVariant, sources: ContextSources): string {
  const data = {
    userPreferences: sources.preferences,
    taskFieldSchema: taskFieldSchema(sources.taskGroups),
    persistedTasks: sources.tasks.slice(0, CONTEXT_TASK_LIMIT).map((task) => ({
      ...taskSummary(task),
      kind: 'persisted',
      storage: 'database',
      applied: true,
    })),
    draftTasks: sources.draftTasks.slice(0, CONTEXT_DRAFT_LIMIT).map((draft) => ({
      ...taskSummary(draft),
      kind: 'draft',
      storage: draft.applied ? 'right_applied_list' : 'right_draft_list',
      applied: draft.applied,
      pendingAction: draft.pendingAction ?? null,
      remoteTaskId: draft.remoteTaskId ?? null,
      originalTask: draft.originalTask
        ? {
            id: draft.originalTask.id,
            title: draft.originalTask.title,
            startAt: usableSeconds(draft.originalTask.startAt),
            dueAt: usableSeconds(draft.originalTask.dueAt),
            status: draft.originalTask.status,
            group: draft.originalTask.group,
          }
        : null,
    })),
  };
  return [...(variant === 'task' ? TASK_LINES : GENERAL_LINES), JSON.stringify(data)].join('\n');
}
