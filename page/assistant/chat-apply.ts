// Applying the selected draft cards to the service through the board operations: creations,
// deletions, and changes of every field a draft changed (subtasks included).
import type { TaskRecord, TaskSubtask } from '../tasks/task-record';
import { isServiceId, normalizeReminderType } from '../tasks/task-vocabulary';
import type { DraftTask } from '../tasks/workspace-store';
import type { AppliedTaskEntry } from './forced-inputs';

export const APPLIED_TEXT = '已应用选中的任务卡片';
export const MISSING_TOKEN_TEXT = '缺少登录 token';
export const APPLY_ITEM_FAILED_TEXT = 'Apply item failed';

const RULE_TYPES = new Set(['custom', 'monthly', 'yearly']);

/** The fields a draft can change, each in a form that compares by value. */
function comparable(task: TaskRecord): Record<string, unknown> {
  return {
    title: task.title.trim(),
    completed: task.completed,
    startAt: task.startAt,
    dueAt: task.dueAt,
    priority: task.priority,
    status: task.status,
    group: (task.group ?? '').trim(),
    reminderType: normalizeReminderType(task.reminderType),
    repeatType: task.repeatType,
    repeatRule: RULE_TYPES.has(task.repeatType) ? JSON.stringify(task.repeatRule ?? null) : null,
    source: (task.source ?? '').trim(),
    notes: (task.notes ?? '').trim(),
    participantUserIds: JSON.stringify([...(task.participantUserIds ?? [])].sort()),
    subtasks: JSON.stringify((task.subtasks ?? []).map((sub) => [isServiceId(sub.id) ? sub.id : '', sub.name.trim(), sub.completed])),
  };
}

/** The draft's fields that differ from the task it changes, by page field name. */
export function changedFields(draft: DraftTask, base: TaskRecord): string[] {
  const a = comparable(draft);
  const b = comparable(base);
  return Object.keys(a).filter((key) => a[key] !== b[key]);
}

function baseOf(draft: DraftTask, boardTasks: readonly TaskRecord[]): TaskRecord | null {
  return boardTasks.find((task) => task.id === draft.remoteTaskId) ?? draft.originalTask ?? null;
}

/** Whether applying the draft would change anything on the service. */
export function isApplicable(draft: DraftTask, boardTasks: readonly TaskRecord[]): boolean {
  if (draft.pendingAction === 'delete') return true;
  if (draft.pendingAction === 'create' && !isServiceId(draft.remoteTaskId)) return true;
  if (!isServiceId(draft.remoteTaskId)) return false;
  const base = baseOf(draft, boardTasks);
  return base === null || changedFields(draft, base).length > 0;
}

/** What applying needs of the workspace: its store and the board operations. */
export interface ApplyWorkspace {
  store: { pendingTasks: DraftTask[]; tasks: TaskRecord[]; taskBoardRemoteError: string; taskCardsUpdating: boolean; taskCardsUpdatedNonce: number };
  token: () => string | null;
  createBoardTask: (title: string, fields: DraftTask, options: { insert: 'top' }) => Promise<string | null>;
  deleteTask: (id: string) => Promise<boolean>;
  patchTask: (id: string, patch: Partial<TaskRecord>) => Promise<void>;
  saveTaskDetail: (id: string, changes: Partial<TaskRecord>, subtasks: readonly TaskSubtask[]) => Promise<void>;
}

function entryOf(action: AppliedTaskEntry['action'], task: TaskRecord, draft: DraftTask): AppliedTaskEntry {
  return {
    action,
    id: task.id,
    draftId: draft.id,
    remoteTaskId: draft.remoteTaskId ?? null,
    title: task.title,
    startAt: task.startAt,
    dueAt: task.dueAt,
    priority: task.priority,
    status: task.status,
    group: task.group,
    reminderType: task.reminderType,
    repeatType: task.repeatType,
    source: task.source,
    notes: task.notes,
    subtasks: task.subtasks.map((sub) => ({ name: sub.name, completed: sub.completed })),
  };
}

/**
 * Applies every selected draft in order; a failing one records its error and the rest go on.
 * A draft that failed stays on the cards so that nothing the user chose is lost silently.
 * Answers the applied entries, or null when nothing could be tried (no token).
 */
export async function applySelectedDrafts(workspace: ApplyWorkspace): Promise<AppliedTaskEntry[] | null> {
  const { store } = workspace;
  if (!workspace.token()) {
    store.taskBoardRemoteError = MISSING_TOKEN_TEXT;
    return null;
  }
  const selected = store.pendingTasks.filter((draft) => draft.selected);
  const entries: AppliedTaskEntry[] = [];
  let failure = '';
  const failed = new Set<string>();
  store.taskCardsUpdating = true;
  try {
    for (const draft of selected) {
      const before = failure;
      try {
        const remote = draft.remoteTaskId;
        if (draft.pendingAction === 'delete') {
          if (isServiceId(remote) && (await workspace.deleteTask(remote))) entries.push(entryOf('delete', draft, draft));
          else if (isServiceId(remote)) failure = store.taskBoardRemoteError || APPLY_ITEM_FAILED_TEXT;
        } else if (draft.pendingAction === 'create' && !isServiceId(remote)) {
          const id = await workspace.createBoardTask(draft.title, draft, { insert: 'top' });
          const created = id ? store.tasks.find((task) => task.id === id) : undefined;
          if (created) entries.push(entryOf('create', created, draft));
          else failure = store.taskBoardRemoteError || APPLY_ITEM_FAILED_TEXT;
        } else if (isServiceId(remote)) {
          const base = baseOf(draft, store.tasks);
          if (!base) continue;
          const fields = changedFields(draft, base);
          const patch: Partial<TaskRecord> = {};
          for (const field of fields) {
            if (field === 'subtasks' || field === 'repeatRule') continue;
            const key = field as keyof TaskRecord;
            (patch as Record<string, unknown>)[key] = draft[key];
          }
          if (fields.includes('repeatRule') || fields.includes('repeatType')) patch.repeatRule = draft.repeatRule;
          if (fields.includes('participantUserIds')) patch.participants = draft.participants;
          store.taskBoardRemoteError = '';
          if (fields.includes('subtasks')) await workspace.saveTaskDetail(remote, patch, draft.subtasks);
          else if (Object.keys(patch).length > 0) await workspace.patchTask(remote, patch);
          if (store.taskBoardRemoteError) failure = store.taskBoardRemoteError;
          else entries.push(entryOf('update', store.tasks.find((task) => task.id === remote) ?? base, draft));
        }
      } catch (error) {
        failure = (error instanceof Error && error.message) || APPLY_ITEM_FAILED_TEXT;
      }
      if (failure !== before) failed.add(draft.id);
    }
    const done = new Set(selected.filter((draft) => !failed.has(draft.id)).map((draft) => draft.id));
    store.pendingTasks = store.pendingTasks.filter((draft) => !done.has(draft.id));
    store.taskBoardRemoteError = failure;
  } finally {
    store.taskCardsUpdating = false;
    store.taskCardsUpdatedNonce += 1;
  }
  return entries;
}
