// Task operations as the assistant's replies carry them, read leniently: aliases of actions and
// fields, cleaned titles, times as seconds, vocabulary words mapped to the page's values.
import { completeSchedule } from '../tasks/schedule-rule';
import { parseTaskTime, type TimeKind } from '../tasks/time-parsing';
import { REMINDER_LABELS, ownEntry, type ReminderType, type RepeatType, type TaskPriority, type TaskStatus } from '../tasks/task-vocabulary';
import { isJsonObject, type JsonObject } from './rules/json-answer';

export const AI_SOURCE = 'AI 对话';
export const UNNAMED_TASK_TITLE = '未命名任务';
export const TITLE_MAX_LENGTH = 60;

export interface AiSubtask {
  title: string;
  completed: boolean;
}

/** A task or a patch: only the fields that were given (a full task always has title and times). */
export interface AiTaskFields {
  title?: string;
  rawInput?: string;
  description?: string;
  priority?: TaskPriority;
  status?: TaskStatus;
  group?: string;
  reminderType?: ReminderType;
  repeatType?: RepeatType;
  source?: string;
  notes?: string;
  subtasks?: AiSubtask[];
  startAt?: number | null;
  dueAt?: number | null;
}

export interface AiTask extends AiTaskFields {
  title: string;
  source: string;
  startAt: number;
  dueAt: number;
}

export type TaskOperation =
  | { action: 'create' | 'upsert'; task: AiTask }
  | { action: 'update'; targetId?: string; matchTitle?: string; patch: AiTaskFields }
  | { action: 'delete' | 'select'; targetId?: string; matchTitle?: string }
  | { action: 'noop' };

const LEADING_REQUEST_WORDS = /^(?:请|麻烦|帮我|我想|我要|需要|记得|提醒我|新增|添加|安排|创建|新建|把|将)+/;
const REQUEST_PHRASES = /加入待办|设个提醒|提醒我|提醒|拆成子任务/g;
const NUMERAL = '[\\d零〇一二两三四五六七八九十]';
// Days, weekdays, dates, parts of the day, clock times and reminder leads, with a trailing 前/之前.
const TIME_PHRASES = new RegExp(
  '(?:' +
  [
    '\\d{4}[年/-]\\d{1,2}[月/-]\\d{1,2}[日号]?',
    '\\d{1,2}月\\d{1,2}[日号]?',
    '大前天|前天|昨天|今天|明天|明日|后天|今晚|今早|明晚|明早',
    '(?:下周|本周|这周|上周|周|星期)[一二三四五六日天]',
    '上午|下午|晚上|早上|中午|凌晨|傍晚|今夜',
    '\\d{1,2}[:：]\\d{2}',
    `${NUMERAL}{1,3}[点时](?:半|${NUMERAL}{1,3}分?)?`,
    `提前${NUMERAL}{1,3}(?:分钟|min|小时|个小时|天|周)`,
  ]
    .map((part) => `(?:${part})`)
    .join('|') +
    ')(?:之前|以前|前)?',
  'gi',
);

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

function firstText(source: JsonObject, names: readonly string[]): string {
  for (const name of names) {
    const value = text(source[name]);
    if (value !== '') return value;
  }
  return '';
}

/** The task's name without request words, times and trailing punctuation; at most 60 characters. */
export function cleanTaskTitle(raw: string): string {
  const withoutTimes = raw.replace(TIME_PHRASES, '').replace(REQUEST_PHRASES, '');
  const title = withoutTimes
    .trim()
    .replace(LEADING_REQUEST_WORDS, '')
    .replace(/^[\s，,。.；;：:、！!？?]+/, '')
    .replace(/[\s，,。.；;：:、！!？?~～…]+$/, '')
    .trim();
  const characters = Array.from(title || UNNAMED_TASK_TITLE);
  return characters.slice(0, TITLE_MAX_LENGTH).join('');
}

/** Seconds for a number (milliseconds above 10^10) or a time text; null when it names no time. */
export function readTaskTime(value: unknown, kind: TimeKind, now: Date): number | null {
  if (typeof value === 'number' && (!Number.isFinite(value) || value <= 0)) return null;
  return parseTaskTime(value, kind, now);
}

export function readPriority(value: unknown): TaskPriority | undefined {
  const word = text(value).toLowerCase();
  if (word === '') return undefined;
  if (word === 'high' || word.includes('高')) return 'high';
  if (word === 'low' || word.includes('低')) return 'low';
  return 'medium';
}

const STATUS_WORDS: Record<string, TaskStatus> = {
  待开始: '待开始',
  todo: '待开始',
  pending: '待开始',
  draft: '待开始',
  进行中: '进行中',
  in_progress: '进行中',
  阻塞中: '阻塞中',
  blocked: '阻塞中',
  已完成: '已完成',
  completed: '已完成',
  done: '已完成',
  已逾期: '已逾期',
  overdue: '已逾期',
};

export function readStatus(value: unknown): TaskStatus | undefined {
  return ownEntry(STATUS_WORDS, text(value).toLowerCase());
}

export function readReminderType(value: unknown): ReminderType | undefined {
  const word = text(value);
  if (word === '') return undefined;
  if (ownEntry(REMINDER_LABELS, word) !== undefined) return word as ReminderType;
  if (word === 'none' || /不提醒|无提醒|到期/.test(word)) return 'due';
  if (word === '10' || word.includes('提前10')) return '10min';
  if (word.includes('30')) return '30min';
  if (word.includes('18')) return 'today-18';
  if (/1天|一天/.test(word)) return '1day';
  if (/1周|一周/.test(word)) return '1week';
  if (/1月|一月|1个月|一个月/.test(word)) return '1month';
  return undefined;
}

export function readRepeatType(value: unknown): RepeatType | undefined {
  const word = text(value).toLowerCase();
  if (word === '') return undefined;
  if (word === 'daily' || /每天|每日/.test(word)) return 'daily';
  if (word === 'weekly' || word.includes('每周')) return 'weekly';
  if (word === 'monthly' || word.includes('每月')) return 'monthly';
  if (word === 'yearly' || word.includes('每年')) return 'yearly';
  if (word === 'weekdays' || word === 'workday' || word.includes('工作日')) return 'workday';
  return 'single';
}

function readSubtasks(value: unknown): AiSubtask[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value
    .map((item) =>
      isJsonObject(item)
        ? { title: firstText(item, ['title', 'name']), completed: item.completed === true }
        : { title: text(item), completed: false },
    )
    .filter((subtask) => subtask.title !== '');
}

function present(source: JsonObject, name: string): boolean {
  return Object.prototype.hasOwnProperty.call(source, name) && source[name] !== undefined;
}

function timeField(source: JsonObject, names: readonly string[], kind: TimeKind, now: Date): number | null | undefined {
  const name = names.find((candidate) => present(source, candidate));
  return name === undefined ? undefined : readTaskTime(source[name], kind, now);
}

/** The fields of a task object; a full task without a title gives null. */
export function readTaskFields(value: unknown, mode: 'task' | 'patch', now: Date): AiTaskFields | null {
  if (!isJsonObject(value)) return null;
  const fields: AiTaskFields = {};
  const rawTitle = firstText(value, ['title', 'name']);
  if (rawTitle !== '') fields.title = cleanTaskTitle(rawTitle);
  else if (mode === 'task') return null;

  const reminder = isJsonObject(value.reminder) ? value.reminder : {};
  const assign = <K extends keyof AiTaskFields>(key: K, field: AiTaskFields[K] | undefined | '') => {
    if (field !== undefined && field !== '') fields[key] = field as AiTaskFields[K];
  };
  assign('rawInput', firstText(value, ['rawInput', 'raw_input']));
  assign('description', firstText(value, ['description']));
  assign('notes', firstText(value, ['notes', 'description']));
  assign('group', firstText(value, ['group', 'groupName', 'group_name']));
  assign('priority', readPriority(value.priority));
  assign('status', readStatus(value.status));
  assign('reminderType', readReminderType(value.reminderType ?? value.reminder_type));
  assign(
    'repeatType',
    readRepeatType(firstText(value, ['repeatType', 'repeat_type', 'recurrence']) || text(reminder.recurrence)),
  );
  assign('source', mode === 'patch' ? firstText(value, ['source']) : AI_SOURCE);
  assign('subtasks', readSubtasks(value.subtasks));
  const startAt = timeField(value, ['startAt', 'start_at'], 'start', now);
  const dueAt = timeField(value, ['dueAt', 'due_at'], 'due', now);
  if (startAt !== undefined && startAt !== null) fields.startAt = startAt;
  if (dueAt !== undefined && dueAt !== null) fields.dueAt = dueAt;
  return fields;
}

/** A full task: a title, the assistant's source and a schedule completed by the schedule rule. */
export function readAiTask(value: unknown, now: Date): AiTask | null {
  const fields = readTaskFields(value, 'task', now);
  if (!fields || fields.title === undefined) return null;
  const schedule = completeSchedule(fields.startAt, fields.dueAt, Math.floor(now.getTime() / 1000));
  return { ...fields, title: fields.title, source: AI_SOURCE, startAt: schedule.startAt, dueAt: schedule.dueAt };
}

function target(source: JsonObject): { targetId?: string; matchTitle?: string } {
  const targetId = firstText(source, ['targetId', 'target_id']);
  const matchTitle = firstText(source, ['matchName', 'match_name', 'matchTitle', 'match_title']);
  return { ...(targetId ? { targetId } : {}), ...(matchTitle ? { matchTitle } : {}) };
}

/** One operation normalised, or null when it is dropped. */
export function normaliseOperation(value: unknown, now: Date): TaskOperation | null {
  if (!isJsonObject(value)) return null;
  const action = text(value.action).toLowerCase();
  switch (action) {
    case 'create':
    case 'create_task':
    case 'upsert':
    case 'upsert_task': {
      const task = readAiTask(value.task ?? value.patch, now);
      return task ? { action: action.startsWith('create') ? 'create' : 'upsert', task } : null;
    }
    case 'update':
    case 'update_task':
      return { action: 'update', ...target(value), patch: readTaskFields(value.patch ?? value.task, 'patch', now) ?? {} };
    case 'delete':
    case 'delete_task':
      return { action: 'delete', ...target(value) };
    case 'select':
    case 'select_task':
      return { action: 'select', ...target(value) };
    case 'noop':
      return { action: 'noop' };
    default:
      return null;
  }
}
