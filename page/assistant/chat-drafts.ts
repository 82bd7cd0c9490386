// Turns the assistant's task operations into draft cards beside the chat: new drafts, drafts of
// board tasks, and changes to drafts already shown.
import { repeatRuleForDate, repeatTypeHasRule } from '../tasks/repeat-rule';
import { completeSchedule } from '../tasks/schedule-rule';
import type { TaskRecord, TaskSubtask } from '../tasks/task-record';
import { makeLocalId, UNGROUPED_LABEL } from '../tasks/task-vocabulary';
import type { DraftTask } from '../tasks/workspace-store';
import type { AiTask, AiTaskFields, TaskOperation } from './task-operation';

export interface DraftMergeResult {
  drafts: DraftTask[];
  created: number;
  updated: number;
  deleted: number;
  selected: number;
  /** Ids of the drafts that this merge made or changed. */
  touchedIds: string[];
}

const QUESTION_START = /^(?:什么|哪些|哪个|怎么|如何|为什么|多少|几点)/;

/** A title that asks something is an answer to give, never a task to make. */
export function isQuestionTitle(title: string): boolean {
  const trimmed = title.trim();
  return /[？?]$/.test(trimmed) || QUESTION_START.test(trimmed);
}

const sameTitle = (a: string | undefined, b: string | undefined) => (a ?? '').trim() !== '' && (a ?? '').trim() === (b ?? '').trim();

function subtasksOf(list: AiTaskFields['subtasks'] | unknown): TaskSubtask[] {
  if (!Array.isArray(list)) return [];
  const subtasks: TaskSubtask[] = [];
  for (const item of list as unknown[]) {
    if (typeof item === 'string') {
      if (item.trim()) subtasks.push({ id: makeLocalId('sub'), name: item.trim(), completed: false });
      continue;
    }
    if (item === null || typeof item !== 'object') continue;
    const record = item as { id?: unknown; title?: unknown; name?: unknown; completed?: unknown };
    const name = String(record.title ?? record.name ?? '').trim();
    if (!name) continue;
    subtasks.push({ id: typeof record.id === 'string' && record.id ? record.id : makeLocalId('sub'), name, completed: record.completed === true });
  }
  return subtasks;
}

/** A new "create" draft from a task the assistant proposed. */
export function draftFromAiTask(task: AiTask, rawInput: string, nowSeconds = Math.floor(Date.now() / 1000)): DraftTask {
  const { startAt, dueAt } = completeSchedule(task.startAt, task.dueAt, nowSeconds);
  const repeatType = task.repeatType ?? 'single';
  return {
    id: makeLocalId('pending'),
    ownerUserId: '',
    viewerRole: 'owner',
    ownerName: '',
    ownerAvatar: '',
    isParticipating: false,
    isRepeatOccurrence: false,
    templateTodoId: null,
    occurrenceAt: null,
    occurrenceReminderAt: null,
    occurrenceCompletedAt: null,
    occurrenceManualStatus: null,
    title: task.title.trim(),
    rawInput,
    notes: task.notes ?? '',
    source: task.source || 'ai',
    groupId: null,
    group: task.group || UNGROUPED_LABEL,
    createdAt: null,
    updatedAt: null,
    completed: false,
    completedAt: null,
    startAt,
    dueAt,
    priority: task.priority ?? 'medium',
    status: task.status ?? '待开始',
    displayStatus: task.status ?? '待开始',
    reminderType: task.reminderType ?? 'due',
    repeatType,
    repeatRule: repeatTypeHasRule(repeatType) ? repeatRuleForDate(startAt, repeatType === 'yearly' ? 'year' : repeatType === 'monthly' ? 'month' : 'day') : null,
    participants: [],
    participantUserIds: [],
    participantAvatars: [],
    completionDone: 0,
    completionTotal: 1,
    allCollaboratorsCompleted: false,
    ownerCompleted: false,
    completedParticipantUserIds: [],
    mineCompleted: false,
    subtasks: subtasksOf(task.subtasks),
    selected: true,
    expanded: false,
    applied: false,
    pendingAction: 'create',
    remoteTaskId: null,
    originalTask: null,
  };
}

// Task records are plain data (store proxies included), so a JSON round trip copies them deeply.
const copyOf = (task: TaskRecord): TaskRecord => JSON.parse(JSON.stringify(task)) as TaskRecord;

/** A draft that would change (or delete) a board task. */
export function draftOfBoardTask(task: TaskRecord, action: 'update' | 'delete'): DraftTask {
  return {
    ...copyOf(task),
    id: makeLocalId('pending'),
    pendingAction: action,
    remoteTaskId: task.id,
    originalTask: copyOf(task),
    selected: true,
    expanded: false,
    applied: false,
  };
}

/** The draft with the given fields; times only when their key is present. */
export function withFields(draft: DraftTask, fields: AiTaskFields): DraftTask {
  const next: DraftTask = { ...draft };
  if (fields.title !== undefined && fields.title.trim()) next.title = fields.title.trim();
  if ('startAt' in fields || 'dueAt' in fields) {
    const schedule = completeSchedule('startAt' in fields ? fields.startAt : draft.startAt, 'dueAt' in fields ? fields.dueAt : draft.dueAt);
    next.startAt = schedule.startAt;
    next.dueAt = schedule.dueAt;
  }
  if (fields.priority) next.priority = fields.priority;
  if (fields.status) next.status = next.displayStatus = fields.status;
  if (fields.repeatType) {
    next.repeatType = fields.repeatType;
    if (!repeatTypeHasRule(fields.repeatType)) next.repeatRule = null;
    else next.repeatRule ??= repeatRuleForDate(next.startAt, fields.repeatType === 'yearly' ? 'year' : fields.repeatType === 'monthly' ? 'month' : 'day');
  }
  if (fields.group) next.group = fields.group;
  if (fields.notes !== undefined) next.notes = fields.notes;
  if (fields.reminderType) next.reminderType = fields.reminderType;
  const subtasks = subtasksOf(fields.subtasks);
  if (subtasks.length > 0) next.subtasks = subtasks;
  if (fields.source) next.source = fields.source;
  return next;
}

function operationTitle(operation: TaskOperation): string {
  if (operation.action === 'create' || operation.action === 'upsert') return operation.task.title;
  if (operation.action === 'update') return operation.patch.title ?? operation.matchTitle ?? '';
  return '';
}

/**
 * Merges the operations, in order, into the drafts. Board tasks are only read: a change to one
 * becomes a draft of it.
 */
export function mergeOperations(
  current: readonly DraftTask[],
  operations: readonly TaskOperation[],
  boardTasks: readonly TaskRecord[],
  rawInput: string,
  nowSeconds = Math.floor(Date.now() / 1000),
): DraftMergeResult {
  let drafts = current.map((draft) => ({ ...draft }));
  const result = { created: 0, updated: 0, deleted: 0, selected: 0 };
  const touched = new Set<string>();
  const put = (draft: DraftTask) => {
    const index = drafts.findIndex((item) => item.id === draft.id);
    if (index >= 0) drafts[index] = draft;
    else drafts.unshift(draft);
    touched.add(draft.id);
  };
  const findDraft = (targetId?: string, matchTitle?: string) =>
    (targetId ? drafts.find((draft) => draft.id === targetId || draft.remoteTaskId === targetId) : undefined) ??
    (matchTitle ? drafts.find((draft) => sameTitle(draft.title, matchTitle)) : undefined);
  const findBoard = (targetId?: string, matchTitle?: string) =>
    (targetId ? boardTasks.find((task) => task.id === targetId) : undefined) ??
    (matchTitle ? boardTasks.find((task) => sameTitle(task.title, matchTitle)) : undefined);

  for (const operation of operations) {
    const title = operationTitle(operation);
    if (title && isQuestionTitle(title)) continue;
    switch (operation.action) {
      case 'noop':
        break;
      case 'create': {
        drafts = drafts.map((draft) => ({ ...draft, expanded: false }));
        put(draftFromAiTask(operation.task, rawInput, nowSeconds));
        result.created += 1;
        break;
      }
      case 'upsert': {
        const draft = drafts.find((item) => item.pendingAction === 'create' && sameTitle(item.title, operation.task.title));
        const board = draft ? undefined : boardTasks.find((task) => sameTitle(task.title, operation.task.title));
        if (draft) {
          put({ ...withFields(draft, operation.task), selected: true });
          result.updated += 1;
        } else if (board) {
          put(withFields(draftOfBoardTask(board, 'update'), operation.task));
          result.updated += 1;
        } else {
          drafts = drafts.map((item) => ({ ...item, expanded: false }));
          put(draftFromAiTask(operation.task, rawInput, nowSeconds));
          result.created += 1;
        }
        break;
      }
      case 'select': {
        const draft = findDraft(operation.targetId, operation.matchTitle);
        if (draft) {
          put({ ...draft, selected: true });
          result.selected += 1;
        }
        break;
      }
      case 'delete': {
        const draft = findDraft(operation.targetId, operation.matchTitle);
        const board = draft ? undefined : findBoard(operation.targetId, operation.matchTitle);
        if (draft) put({ ...draft, pendingAction: 'delete', selected: true });
        else if (board) put(draftOfBoardTask(board, 'delete'));
        else break;
        result.deleted += 1;
        break;
      }
      case 'update': {
        const draft = findDraft(operation.targetId, operation.matchTitle);
        const board = draft ? undefined : findBoard(operation.targetId, operation.matchTitle);
        if (draft) put({ ...withFields(draft, operation.patch), pendingAction: draft.pendingAction === 'create' ? 'create' : 'update', selected: true });
        else if (board) put(withFields(draftOfBoardTask(board, 'update'), operation.patch));
        else break;
        result.updated += 1;
        break;
      }
    }
  }
  return { drafts, ...result, touchedIds: [...touched] };
}
