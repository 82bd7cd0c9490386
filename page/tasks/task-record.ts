// The service's to-do record, the page's task record, and the conversions between them.
import { reminderFromService, reminderToService, type ServiceReminder } from './reminder-option';
import { holidayAdjustedFromService, repeatFromService, repeatRuleToService, type RepeatRule, type ServiceRepeatRule } from './repeat-rule';
import { completeSchedule, validSeconds } from './schedule-rule';
import {
  COLLABORATING_GROUP_ID,
  COLLABORATING_GROUP_LABEL,
  UNGROUPED_LABEL,
  type ReminderType,
  type RepeatType,
  type TaskPriority,
  type TaskStatus,
} from './task-vocabulary';

export interface ServiceUserSummary {
  id?: string;
  nickname?: string | null;
  avatar?: string | null;
}

export interface ServiceParticipant {
  user_id?: string;
  user?: ServiceUserSummary | null;
  nickname?: string | null;
  avatar?: string | null;
  completed?: boolean;
  completed_at?: number | null;
}

export interface ServiceSubtask {
  id?: string;
  name?: string;
  completed?: boolean;
  completed_at?: number | null;
  sort_order?: number;
  deleted_at?: number | null;
}

/** A to-do as the service sends it (times in Unix seconds); unknown fields are kept. */
export interface ServiceTodo {
  id: string;
  user_id?: string;
  name: string;
  description?: string | null;
  raw_input?: string | null;
  source?: string | null;
  priority?: string | null;
  start_at?: number | null;
  due_at?: number | null;
  created_at?: number | null;
  updated_at?: number | null;
  deleted_at?: number | null;
  completed?: boolean;
  completed_at?: number | null;
  manual_status?: string | null;
  display_status?: string | null;
  collapsed?: boolean;
  group_id?: string | null;
  group?: string | null;
  viewer_role?: string | null;
  owner?: ServiceUserSummary | null;
  participants?: ServiceParticipant[];
  reminder?: { method?: string | null; remind_at?: number | null } | null;
  repeat_rule?: ServiceRepeatRule | null;
  repeat_rule_id?: string | null;
  next_repeat_occurrence?: ServiceTodo | null;
  is_repeat_occurrence?: boolean;
  template_todo_id?: string | null;
  occurrence_at?: number | null;
  occurrence_reminder_at?: number | null;
  occurrence_completed_at?: number | null;
  occurrence_manual_status?: string | null;
  subtasks?: ServiceSubtask[];
  [field: string]: unknown;
}

export interface TaskGroup {
  id: string;
  name: string;
  isDefault?: boolean;
}

export interface TaskSubtask {
  id: string;
  name: string;
  completed: boolean;
}

export interface TaskRecord {
  id: string;
  ownerUserId: string;
  viewerRole: 'owner' | 'participant';
  ownerName: string;
  ownerAvatar: string;
  isParticipating: boolean;
  isRepeatOccurrence: boolean;
  templateTodoId: string | null;
  occurrenceAt: number | null;
  occurrenceReminderAt: number | null;
  occurrenceCompletedAt: number | null;
  occurrenceManualStatus: string | null;
  title: string;
  rawInput: string;
  notes: string;
  source: string;
  groupId: string | null;
  group: string;
  createdAt: number | null;
  updatedAt: number | null;
  completed: boolean;
  completedAt: number | null;
  startAt: number;
  dueAt: number;
  priority: TaskPriority;
  status: TaskStatus;
  displayStatus: string;
  reminderType: ReminderType;
  repeatType: RepeatType;
  repeatRule: RepeatRule | null;
  /** A "工作日" task follows the official holidays unless this is false (plain Monday to Friday). */
  holidayAdjusted?: boolean;
  participants: string[];
  participantUserIds: string[];
  participantAvatars: string[];
  completionDone: number;
  completionTotal: number;
  allCollaboratorsCompleted: boolean;
  ownerCompleted: boolean;
  completedParticipantUserIds: string[];
  mineCompleted: boolean;
  subtasks: TaskSubtask[];
  selected: boolean;
  expanded: boolean;
  applied: boolean;
}

const nowSeconds = () => Math.floor(Date.now() / 1000);
const isSet = (value: unknown) => value !== null && value !== undefined && value !== '' && value !== 0 && value !== false;
const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function priorityFromService(value: unknown): TaskPriority {
  if (value === 'urgent' || value === 'high') return 'high';
  return value === 'low' ? 'low' : 'medium';
}

/** Whether the to-do (or occurrence) is completed by its owner. */
export function isTodoCompleted(todo: ServiceTodo): boolean {
  return todo.completed === true || isSet(todo.completed_at) || isSet(todo.occurrence_completed_at);
}

export function statusFromService(todo: ServiceTodo, now = nowSeconds()): TaskStatus {
  if (isTodoCompleted(todo)) return '已完成';
  if (todo.manual_status === 'blocked') return '阻塞中';
  if (isSet(todo.deleted_at)) return '待开始';
  const due = validSeconds(todo.due_at);
  if (due !== null && due < now) return '已逾期';
  if (todo.display_status === 'in_progress') return '进行中';
  return '待开始';
}

/** The manual status a page status is sent as; "已完成" has its own operations and is never sent. */
export function manualStatusForStatus(status: TaskStatus | null | undefined): 'blocked' | 'none' | undefined {
  if (!status || status === '已完成') return undefined;
  return status === '阻塞中' ? 'blocked' : 'none';
}

function participantId(participant: ServiceParticipant): string {
  return text(participant.user_id) || text(participant.user?.id);
}

function participantDone(participant: ServiceParticipant): boolean {
  return participant.completed === true || isSet(participant.completed_at);
}

function groupName(todo: ServiceTodo, groups: readonly TaskGroup[]): string {
  const key = todo.group_id ?? todo.group;
  const match = groups.find((group) => group.id === key);
  return match?.name || text(todo.group) || text(todo.group_id) || UNGROUPED_LABEL;
}

/** The service's subtasks without deleted ones, in their order. */
export function liveSubtasks(subtasks: unknown): ServiceSubtask[] {
  if (!Array.isArray(subtasks)) return [];
  return (subtasks as ServiceSubtask[])
    .filter((subtask) => subtask !== null && typeof subtask === 'object' && !isSet(subtask.deleted_at))
    .map((subtask, index) => ({ subtask, index }))
    .sort((a, b) => (Number(a.subtask.sort_order) || 0) - (Number(b.subtask.sort_order) || 0) || a.index - b.index)
    .map(({ subtask }) => subtask);
}

/** The page's task record for a service to-do. */
export function taskFromService(
  todo: ServiceTodo,
  groups: readonly TaskGroup[] = [],
  currentUserId: string | null = null,
  now = nowSeconds(),
): TaskRecord {
  const participants = Array.isArray(todo.participants) ? todo.participants : [];
  const ownerUserId = text(todo.user_id);
  const isOwnerSomeoneElse = ownerUserId !== '' && ownerUserId !== currentUserId;
  const isListed = participants.some((participant) => participantId(participant) === currentUserId);
  const isParticipating =
    todo.viewer_role === 'participant' || (Boolean(currentUserId) && (isOwnerSomeoneElse || isListed));

  const completed = isTodoCompleted(todo);
  const doneParticipants = participants.filter(participantDone);
  const completionTotal = 1 + participants.length;
  const completionDone = (completed ? 1 : 0) + doneParticipants.length;
  const ownsTask = currentUserId !== null && ownerUserId === currentUserId;
  const mineEntry = participants.find((participant) => participantId(participant) === currentUserId);

  const schedule = completeSchedule(todo.start_at, todo.due_at, todo.created_at);
  const { repeatType, repeatRule } = repeatFromService(todo.repeat_rule);
  return {
    id: todo.id,
    ownerUserId,
    viewerRole: todo.viewer_role === 'participant' ? 'participant' : 'owner',
    ownerName: text(todo.owner?.nickname),
    ownerAvatar: text(todo.owner?.avatar),
    isParticipating,
    isRepeatOccurrence: todo.is_repeat_occurrence === true,
    templateTodoId: todo.template_todo_id ?? null,
    occurrenceAt: validSeconds(todo.occurrence_at),
    occurrenceReminderAt: validSeconds(todo.occurrence_reminder_at),
    occurrenceCompletedAt: validSeconds(todo.occurrence_completed_at),
    occurrenceManualStatus: todo.occurrence_manual_status ?? null,
    title: text(todo.name),
    rawInput: text(todo.raw_input),
    notes: text(todo.description),
    source: text(todo.source) || 'manual',
    groupId: isParticipating ? COLLABORATING_GROUP_ID : (todo.group_id ?? null),
    group: isParticipating ? COLLABORATING_GROUP_LABEL : groupName(todo, groups),
    createdAt: validSeconds(todo.created_at),
    updatedAt: validSeconds(todo.updated_at),
    completed,
    completedAt: validSeconds(todo.occurrence_completed_at) ?? validSeconds(todo.completed_at),
    startAt: schedule.startAt,
    dueAt: schedule.dueAt,
    priority: priorityFromService(todo.priority),
    status: statusFromService(todo, now),
    displayStatus: text(todo.display_status),
    reminderType: reminderFromService(todo.reminder, todo.due_at, now),
    repeatType,
    repeatRule,
    holidayAdjusted: holidayAdjustedFromService(todo.repeat_rule),
    participants: participants.map(
      (participant) =>
        text(participant.nickname) || text(participant.user?.nickname) || text(participant.user?.id) || text(participant.user_id),
    ),
    participantUserIds: participants.map(participantId),
    participantAvatars: participants.map((participant) => text(participant.avatar) || text(participant.user?.avatar)),
    completionDone,
    completionTotal,
    allCollaboratorsCompleted: completionDone >= completionTotal,
    ownerCompleted: completed,
    completedParticipantUserIds: doneParticipants.map(participantId).filter(Boolean),
    mineCompleted: ownsTask ? completed : mineEntry?.completed === true,
    subtasks: liveSubtasks(todo.subtasks).map((subtask) => ({
      id: text(subtask.id),
      name: text(subtask.name),
      completed: subtask.completed === true || isSet(subtask.completed_at),
    })),
    selected: false,
    expanded: false,
    applied: false,
  };
}

/** The fields a new task may carry; drafts name subtasks by title or name. */
export interface TaskDraftFields {
  priority?: TaskPriority;
  source?: string;
  status?: TaskStatus;
  startAt?: number | null;
  dueAt?: number | null;
  rawInput?: string;
  notes?: string;
  reminderType?: ReminderType;
  subtasks?: Array<{ title?: string; name?: string }>;
  repeatType?: RepeatType;
  repeatRule?: RepeatRule | null;
  holidayAdjusted?: boolean;
  participantUserIds?: string[];
}

export interface CreateTodoBody {
  name: string;
  priority: string;
  source: string;
  manual_status?: 'blocked' | 'none';
  start_at: number;
  due_at: number;
  raw_input?: string;
  description?: string;
  reminder?: ServiceReminder;
  subtasks?: Array<{ name: string }>;
  repeat_rule?: ServiceRepeatRule;
  participant_user_ids?: string[];
  group_id?: string;
}

export function createTodoBody(title: string, fields: TaskDraftFields = {}, groupId?: string | null, now = nowSeconds()): CreateTodoBody {
  const schedule = completeSchedule(fields.startAt, fields.dueAt);
  const body: CreateTodoBody = {
    name: title,
    priority: fields.priority ?? 'medium',
    source: fields.source || 'manual',
    start_at: schedule.startAt,
    due_at: schedule.dueAt,
  };
  const manualStatus = manualStatusForStatus(fields.status);
  if (manualStatus) body.manual_status = manualStatus;
  const rawInput = (fields.rawInput ?? '').trim();
  if (rawInput) body.raw_input = rawInput;
  if ((fields.notes ?? '').trim()) body.description = fields.notes;
  const reminder = reminderToService(fields.reminderType ?? 'due', schedule.dueAt, now);
  if (reminder) body.reminder = reminder;
  const subtasks = (fields.subtasks ?? [])
    .map((subtask) => text(subtask?.title).trim() || text(subtask?.name).trim())
    .filter((name) => name !== '')
    .map((name) => ({ name }));
  if (subtasks.length > 0) body.subtasks = subtasks;
  const repeat = repeatRuleToService(fields.repeatType ?? 'single', fields.repeatRule, schedule.startAt, {
    holidayAdjusted: fields.holidayAdjusted,
  });
  if (repeat) body.repeat_rule = repeat;
  const participantIds = (fields.participantUserIds ?? []).filter((id) => typeof id === 'string' && id.trim() !== '');
  if (participantIds.length > 0) body.participant_user_ids = participantIds;
  if (groupId) body.group_id = groupId;
  return body;
}

/** The service fields that a change of the page task touches; only changed fields are sent. */
export function patchTodoBody(
  changes: Partial<TaskRecord>,
  current: TaskRecord,
  groups: readonly TaskGroup[] = [],
  now = nowSeconds(),
): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  const has = (field: keyof TaskRecord) => Object.prototype.hasOwnProperty.call(changes, field);
  if (has('title')) body.name = changes.title ?? null;
  if (has('notes')) body.description = changes.notes ?? null;
  if (has('priority')) body.priority = changes.priority ?? null;
  if (has('source')) body.source = changes.source ?? null;
  const start = has('startAt') ? changes.startAt : current.startAt;
  const due = has('dueAt') ? changes.dueAt : current.dueAt;
  const schedule = completeSchedule(start, due, current.createdAt);
  if (has('startAt') || has('dueAt')) {
    body.start_at = schedule.startAt;
    body.due_at = schedule.dueAt;
  }
  if (has('status')) {
    const manualStatus = manualStatusForStatus(changes.status);
    if (manualStatus) body.manual_status = manualStatus;
  }
  if (has('reminderType') || (has('dueAt') && current.reminderType === 'due')) {
    body.reminder = reminderToService(changes.reminderType ?? current.reminderType, schedule.dueAt, now) ?? null;
  }
  if (has('subtasks')) {
    body.subtasks = (changes.subtasks ?? []).map(({ id, name, completed }) => ({ id, name, completed }));
  }
  if (has('repeatType') || has('repeatRule') || has('holidayAdjusted')) {
    const merged = { ...current, ...changes };
    body.repeat_rule = repeatRuleToService(merged.repeatType, merged.repeatRule, schedule.startAt, {
      holidayAdjusted: merged.holidayAdjusted,
    });
  }
  if (has('group')) body.group_id = groups.find((group) => group.name === changes.group)?.id ?? null;
  return body;
}
