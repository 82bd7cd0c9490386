// The detail editor's form: how it starts for a new or a stored task, what saving sends, and the
// "帮我执行" request built from it.
import type { DotodoRequest } from '../dotodo-request';
import type { RepeatRule } from '../repeat-rule';
import { completeSchedule } from '../schedule-rule';
import type { TaskRecord, TaskSubtask } from '../task-record';
import {
  COLLABORATING_GROUP_LABEL,
  isServiceId,
  normalizeReminderType,
  reminderLabel,
  type ReminderType,
  type RepeatType,
  type TaskPriority,
  type TaskStatus,
} from '../task-vocabulary';
import { sourceName } from '../board/source-name';
import { scheduleStatus, timeBasedStatus } from './status-rules';

export const NEW_TASK_TITLE = '新建任务';
export const MANUAL_SOURCE_NAME = '手动新建';

export interface DetailForm {
  title: string;
  startAt: number | null;
  dueAt: number | null;
  status: TaskStatus;
  group: string;
  priority: TaskPriority;
  reminderType: ReminderType;
  repeatType: RepeatType;
  repeatRule: RepeatRule | null;
  /** For "工作日": follow the official holidays (false: plain Monday to Friday). */
  holidayAdjusted: boolean;
  notes: string;
  participants: string[];
  participantUserIds: string[];
  participantAvatars: string[];
  subtasks: TaskSubtask[];
}

const copyRule = (rule: RepeatRule | null | undefined): RepeatRule | null => (rule ? { ...rule, weekdays: [...rule.weekdays] } : null);

/** The service cannot hold the collaborating label as a group, so it is never offered. */
export function groupChoices(knownNames: readonly string[]): string[] {
  return [...new Set(knownNames.map((name) => name.trim()).filter((name) => name !== '' && name !== COLLABORATING_GROUP_LABEL))];
}

/** A new task: default schedule for today, the given group (else the first known one). */
export function newTaskForm(group: string, knownNames: readonly string[], nowSeconds: number): DetailForm {
  const schedule = completeSchedule(null, null, nowSeconds);
  return {
    title: NEW_TASK_TITLE,
    startAt: schedule.startAt,
    dueAt: schedule.dueAt,
    status: '待开始',
    group: group.trim() || groupChoices(knownNames)[0] || '',
    priority: 'medium',
    reminderType: 'due',
    repeatType: 'single',
    repeatRule: null,
    holidayAdjusted: true,
    notes: '',
    participants: [],
    participantUserIds: [],
    participantAvatars: [],
    subtasks: [],
  };
}

/** A stored task's copy: times completed by the schedule rule, lists copied. */
export function formFromTask(task: TaskRecord): DetailForm {
  const schedule = completeSchedule(task.startAt, task.dueAt, task.createdAt);
  return {
    title: task.title,
    startAt: schedule.startAt,
    dueAt: schedule.dueAt,
    status: task.status,
    group: task.group ?? '',
    priority: task.priority,
    reminderType: normalizeReminderType(task.reminderType),
    repeatType: task.repeatType,
    repeatRule: copyRule(task.repeatRule),
    holidayAdjusted: task.holidayAdjusted !== false,
    notes: task.notes ?? '',
    participants: [...(task.participants ?? [])],
    participantUserIds: [...(task.participantUserIds ?? [])],
    participantAvatars: [...(task.participantAvatars ?? [])],
    subtasks: (task.subtasks ?? []).map((subtask) => ({ ...subtask })),
  };
}

/** "任务来源": what a new task will be, or the board's name for a stored task's source. */
export function sourceText(task: Pick<TaskRecord, 'source'> | null): string {
  return task ? sourceName(task.source) : MANUAL_SOURCE_NAME;
}

/** An empty subtask for the working copy. */
export function draftSubtask(nowMs: number, count: number): TaskSubtask {
  return { id: `draft_subtask_${nowMs}_${count}`, name: '', completed: false };
}

/** Subtasks as saved: trimmed names, blank ones dropped. */
export function keptSubtasks(subtasks: readonly TaskSubtask[]): TaskSubtask[] {
  return subtasks.map((subtask) => ({ ...subtask, name: subtask.name.trim() })).filter((subtask) => subtask.name !== '');
}

/** The form tidied for saving: trimmed title ("新建任务" when empty), completed schedule, trimmed texts. */
export function tidyForm(form: DetailForm, referenceSeconds?: number | null): DetailForm {
  const schedule = completeSchedule(form.startAt, form.dueAt, referenceSeconds);
  return {
    ...form,
    title: form.title.trim() || NEW_TASK_TITLE,
    startAt: schedule.startAt,
    dueAt: schedule.dueAt,
    group: form.group.trim(),
    notes: form.notes.trim(),
    subtasks: keptSubtasks(form.subtasks),
  };
}

export interface DetailChanges {
  title: string;
  startAt: number;
  dueAt: number;
  status: TaskStatus;
  group?: string;
  priority: TaskPriority;
  reminderType: ReminderType;
  repeatType: RepeatType;
  repeatRule: RepeatRule | null;
  holidayAdjusted: boolean;
  notes: string;
  participants: string[];
  participantUserIds: string[];
  expanded: true;
}

/**
 * What saving a stored task sends. A participating task's group is shown but not saved: the
 * service keeps it in the owner's group.
 */
export function existingTaskSave(form: DetailForm, task: TaskRecord, nowSeconds: number): { changes: DetailChanges; subtasks: TaskSubtask[] } {
  const tidy = tidyForm(form, task.createdAt);
  const clockStatus = timeBasedStatus({ status: tidy.status, completed: task.completed, startAt: tidy.startAt, dueAt: tidy.dueAt }, nowSeconds);
  const changes: DetailChanges = {
    title: tidy.title,
    startAt: tidy.startAt as number,
    dueAt: tidy.dueAt as number,
    status: clockStatus ?? tidy.status,
    priority: tidy.priority,
    reminderType: tidy.reminderType,
    repeatType: tidy.repeatType,
    repeatRule: copyRule(tidy.repeatRule),
    holidayAdjusted: tidy.holidayAdjusted,
    notes: tidy.notes,
    participants: [...tidy.participants],
    participantUserIds: [...tidy.participantUserIds],
    expanded: true,
  };
  if (tidy.group !== '' && !task.isParticipating) changes.group = tidy.group;
  return { changes, subtasks: tidy.subtasks };
}

export interface NewTaskFields {
  startAt: number;
  dueAt: number;
  status: TaskStatus;
  group?: string;
  priority: TaskPriority;
  reminderType: ReminderType;
  repeatType: RepeatType;
  repeatRule: RepeatRule | null;
  holidayAdjusted: boolean;
  source: 'manual';
  notes: string;
  participants: string[];
  participantUserIds: string[];
  subtasks: Array<{ title: string }>;
  expanded: true;
}

/** What creating the form's task sends: its title and fields. */
export function newTaskSave(form: DetailForm, nowSeconds: number): { title: string; fields: NewTaskFields } {
  const tidy = tidyForm(form, nowSeconds);
  const fields: NewTaskFields = {
    startAt: tidy.startAt as number,
    dueAt: tidy.dueAt as number,
    status: tidy.status === '阻塞中' ? '阻塞中' : scheduleStatus(tidy.startAt, tidy.dueAt, nowSeconds),
    priority: tidy.priority,
    reminderType: tidy.reminderType,
    repeatType: tidy.repeatType,
    repeatRule: copyRule(tidy.repeatRule),
    holidayAdjusted: tidy.holidayAdjusted,
    source: 'manual',
    notes: tidy.notes,
    participants: [...tidy.participants],
    participantUserIds: [...tidy.participantUserIds],
    subtasks: tidy.subtasks.map((subtask) => ({ title: subtask.name })),
    expanded: true,
  };
  if (tidy.group !== '') fields.group = tidy.group;
  return { title: tidy.title, fields };
}

// "帮我执行".

export const EXECUTE_BUSY_TEXT = 'AI 正在处理上一轮对话';
export const EXECUTE_BUSY_TOAST = 'AI 正在处理上一轮对话，请稍后再试';
export const EXECUTE_NOT_STORED_TEXT = '任务入库后才能执行';
export const EXECUTE_NEW_TASK_HINT = '任务保存入库后才能执行';
export const EXECUTE_NEW_TASK_TOAST = '请先保存任务后再执行';
export const EXECUTE_TEXT = '帮我执行';

export interface ExecuteGate {
  enabled: boolean;
  hint: string;
  /** The toast for a press that is refused. */
  refusal: string;
}

/** Only a task the service holds can be executed, and only while the assistant is idle. */
export function executeGate(taskId: string | null, assistantBusy: boolean): ExecuteGate {
  if (assistantBusy) return { enabled: false, hint: EXECUTE_BUSY_TEXT, refusal: EXECUTE_BUSY_TOAST };
  if (taskId === null) return { enabled: false, hint: EXECUTE_NEW_TASK_HINT, refusal: EXECUTE_NEW_TASK_TOAST };
  if (!isServiceId(taskId)) return { enabled: false, hint: EXECUTE_NOT_STORED_TEXT, refusal: EXECUTE_NOT_STORED_TEXT };
  return { enabled: true, hint: EXECUTE_TEXT, refusal: '' };
}

/** The request the chat workspace runs its execute flow on. */
export function detailDotodoRequest(form: DetailForm, task: TaskRecord, nowMs: number): DotodoRequest {
  return {
    id: `dotodo_task_detail_${task.id}_${nowMs}`,
    createdAt: nowMs,
    entry: 'task_detail',
    task: {
      title: form.title.trim() || task.title || '未命名任务',
      notes: form.notes.trim(),
      label: reminderLabel(form.reminderType),
      startAt: form.startAt,
      dueAt: form.dueAt,
      priority: form.priority,
      status: form.status,
      group: form.group,
      source: task.source || '任务看板',
      subtasks: keptSubtasks(form.subtasks).map((subtask) => ({ id: subtask.id, name: subtask.name, completed: subtask.completed })),
    },
  };
}
