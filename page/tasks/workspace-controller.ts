// Keeps the main window's workspace store in step with the to-do cache and the service, and
// hands the native reminder scheduler its list.
import { toRaw } from 'vue';
import type { WorkspaceCollaborator } from '../foundation/main-window-startup';
import { errorText } from '../foundation/native-bridge';
import { pageLog } from '../foundation/page-log';
import { getToken, removeKey } from '../foundation/storage';
import { LEGACY_WORKSPACE_SNAPSHOT_KEY } from '../foundation/storage-keys';
import { isRepeatingTemplate, syncNativeReminders } from './native-reminder-list';
import { isTodoCompleted, taskFromService, type ServiceTodo, type TaskGroup, type TaskRecord } from './task-record';
import { isServiceId, normalizeReminderType } from './task-vocabulary';
import { sameData } from './same-data';
import {
  TODO_CACHE_EVENT,
  currentSessionUserId,
  getTodoCacheStorageKey,
  isOccurrence,
  mergeCachedRepeatOccurrences,
  readCachedTodos,
  reconcileCachedTodos,
  removeLegacyTodoCache,
  todoKey,
  type TodoCacheEvent,
} from './todo-cache';
import {
  fetchAllPages,
  listParticipatingTodos,
  listTodoGroups,
  listTodos,
  type ServicePage,
  type ServiceTodoGroup,
} from './todo-api';
import {
  initialWorkspaceState,
  readWorkspaceSnapshot,
  setWorkspaceSnapshotUser,
  useWorkspaceStore,
  type DraftTask,
  type WorkspaceStore,
} from './workspace-store';
import { serviceBoardAnalytics, serviceBoardApi, type BoardAnalytics, type BoardApi } from './board-operations/board-context';
import {
  TaskBoardOperations,
  type BoardTaskFields,
  type CreateBoardTaskOptions,
  type SubtaskChanges,
  type TaskBoardSettings,
  type TaskPatch,
} from './board-operations/task-board-operations';
import type { RepeatRule } from './repeat-rule';
import type { TaskSubtask } from './task-record';
import type { RepeatType, TaskPriority, TaskStatus } from './task-vocabulary';

export const SYNC_FAILED_TEXT = 'Sync failed';
export const REPEAT_REFRESH_FAILED_TEXT = '循环任务刷新失败';

/** The service calls of a full load; tests replace them. */
export interface BoardLoadApi {
  listTodos: (query: { scope: 'all'; sort: 'manual'; page: number; page_size: number }) => Promise<ServicePage<ServiceTodo>>;
  listParticipatingTodos: (query: { page: number; page_size: number }) => Promise<ServicePage<ServiceTodo>>;
  listTodoGroups: (query: { page: number; page_size: number }) => Promise<ServicePage<ServiceTodoGroup>>;
}

const serviceApi: BoardLoadApi = { listTodos, listParticipatingTodos, listTodoGroups };

/** The board identity of a page task: template id and occurrence time for an occurrence. */
export function boardKey(task: Pick<TaskRecord, 'id' | 'isRepeatOccurrence' | 'templateTodoId' | 'occurrenceAt'>): string {
  if (task.isRepeatOccurrence && task.occurrenceAt !== null) return `${task.templateTodoId || task.id}:${task.occurrenceAt}`;
  return task.id;
}

/**
 * Shows each repeating task once, as its next occurrence; drops completed occurrences and
 * deleted records.
 */
export function foldRepeatingTodos(records: readonly ServiceTodo[]): ServiceTodo[] {
  const byKey = new Map<string, ServiceTodo>();
  for (const todo of records) {
    if (todo.deleted_at !== null && todo.deleted_at !== undefined) continue;
    if (isOccurrence(todo) && isTodoCompleted(todo)) continue;
    const next = todo.next_repeat_occurrence;
    const isTemplate = !isOccurrence(todo) && (Boolean(next) || isRepeatingTemplate(todo));
    if (isTemplate && next && next.occurrence_at !== null && next.occurrence_at !== undefined) {
      const folded: ServiceTodo = {
        ...todo,
        ...next,
        id: next.id || todo.id,
        name: next.name || todo.name,
        start_at: next.start_at ?? todo.start_at ?? next.occurrence_at,
        due_at: next.due_at ?? todo.due_at ?? next.occurrence_at,
        is_repeat_occurrence: true,
        template_todo_id: next.template_todo_id || todo.id,
        next_repeat_occurrence: null,
      };
      if (isTodoCompleted(folded)) continue;
      byKey.set(todoKey(folded), folded);
      continue;
    }
    byKey.set(todoKey(todo), todo);
  }
  return [...byKey.values()];
}

export interface WorkspaceControllerOptions {
  api?: BoardLoadApi;
  currentUserId?: () => string | null;
  /** The service calls and usage reports of the board operations; tests replace them. */
  boardApi?: BoardApi;
  boardAnalytics?: BoardAnalytics;
  nowSeconds?: () => number;
}

/** The task as it is when its reminder type is already a known one, else a copy with it normalised. */
function withNormalReminderType<T extends TaskRecord>(task: T): T {
  const reminderType = normalizeReminderType(task.reminderType);
  return reminderType === task.reminderType ? task : { ...task, reminderType };
}

export class WorkspaceController implements WorkspaceCollaborator {
  private readonly api: BoardLoadApi;
  private readonly currentUserId: () => string | null;
  private generation = 0;
  private listening = false;
  /** The records the store was last built from; a change that leaves them as they are is skipped. */
  private appliedRecords: readonly ServiceTodo[] = [];
  private readonly onCacheEvent = (event: Event) => {
    const detail = (event as CustomEvent<TodoCacheEvent>).detail;
    if (detail?.source === 'task-board') return;
    this.followCacheChange();
  };
  // Only the user's to-do cache matters here (or the whole storage cleared): other keys, such as
  // the today view's snapshot, change with every cache change and would rebuild the board again.
  private readonly onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === getTodoCacheStorageKey(this.currentUserId())) this.followCacheChange();
  };

  constructor(
    private readonly store: WorkspaceStore,
    options: WorkspaceControllerOptions = {},
  ) {
    this.api = options.api ?? serviceApi;
    this.currentUserId = options.currentUserId ?? currentSessionUserId;
    this.board = new TaskBoardOperations({
      store,
      api: options.boardApi ?? serviceBoardApi,
      analytics: options.boardAnalytics ?? serviceBoardAnalytics(this.currentUserId),
      currentUserId: this.currentUserId,
      token: getToken,
      nowSeconds: options.nowSeconds ?? (() => Math.floor(Date.now() / 1000)),
      boardKey,
      foldRepeatingTodos,
      refreshRepeatOccurrences: () => this.refreshTaskBoardRepeatOccurrences(),
      startFullLoad: () => this.loadTaskBoard('board-operation-failed'),
      syncNativeReminders: () => this.syncCachedTodosToNative(),
    });
  }

  /** The board operations; the methods below hand each call to them. */
  readonly board: TaskBoardOperations;

  patchTask(id: string, patch: TaskPatch): Promise<void> {
    return this.board.patchTask(id, patch);
  }
  setTaskPriority(id: string, priority: TaskPriority): Promise<void> {
    return this.board.setTaskPriority(id, priority);
  }
  setTaskStatus(id: string, status: TaskStatus): Promise<void> {
    return this.board.setTaskStatus(id, status);
  }
  cycleTaskPriority(id: string): Promise<void> {
    return this.board.cycleTaskPriority(id);
  }
  setTaskRepeat(id: string, type: RepeatType, rule?: RepeatRule | null): Promise<void> {
    return this.board.setTaskRepeat(id, type, rule);
  }
  toggleTaskExpanded(id: string): void {
    this.board.toggleTaskExpanded(id);
  }
  completeTask(id: string, done: boolean): Promise<boolean> {
    return this.board.completeTask(id, done);
  }
  toggleSubtask(id: string, subtaskId: string): Promise<void> {
    return this.board.toggleSubtask(id, subtaskId);
  }
  addSubtask(id: string, name?: string): Promise<void> {
    return this.board.addSubtask(id, name);
  }
  updateSubtask(id: string, subtaskId: string, changes: SubtaskChanges): Promise<void> {
    return this.board.updateSubtask(id, subtaskId, changes);
  }
  moveSubtask(id: string, fromIndex: number, toIndex: number): Promise<void> {
    return this.board.moveSubtask(id, fromIndex, toIndex);
  }
  saveTaskDetail(id: string, changes: TaskPatch, subtasks: readonly TaskSubtask[]): Promise<void> {
    return this.board.saveTaskDetail(id, changes, subtasks);
  }
  createTaskGroup(name: string) {
    return this.board.createTaskGroup(name);
  }
  renameTaskGroup(oldName: string, newName: string): Promise<boolean> {
    return this.board.renameTaskGroup(oldName, newName);
  }
  deleteTaskGroupByName(name: string): Promise<boolean> {
    return this.board.deleteTaskGroupByName(name);
  }
  moveTasksToGroup(fromName: string, toName: string): Promise<boolean> {
    return this.board.moveTasksToGroup(fromName, toName);
  }
  moveTaskToGroup(id: string, groupName?: string | null, beforeId?: string | null): Promise<boolean> {
    return this.board.moveTaskToGroup(id, groupName, beforeId);
  }
  createBoardTask(title: string, fields?: BoardTaskFields, options?: CreateBoardTaskOptions): Promise<string | null> {
    return this.board.createBoardTask(title, fields, options);
  }
  deleteTask(id: string): Promise<boolean> {
    return this.board.deleteTask(id);
  }
  loadTaskBoardSettingsRemote(): Promise<TaskBoardSettings | null> {
    return this.board.loadTaskBoardSettingsRemote();
  }
  saveTaskBoardSettingsRemote(settings: TaskBoardSettings): Promise<TaskBoardSettings | null> {
    return this.board.saveTaskBoardSettingsRemote(settings);
  }

  startTodoCacheSync(): void {
    if (this.listening) return;
    this.listening = true;
    window.addEventListener(TODO_CACHE_EVENT, this.onCacheEvent);
    window.addEventListener('storage', this.onStorage);
    this.refreshFromCache();
  }

  stopTodoCacheSync(): void {
    if (!this.listening) return;
    this.listening = false;
    window.removeEventListener(TODO_CACHE_EVENT, this.onCacheEvent);
    window.removeEventListener('storage', this.onStorage);
  }

  refreshFromCache(): void {
    this.applyTodoCacheSnapshot(readCachedTodos());
  }

  /**
   * A change heard from this or another window. The same change can arrive twice (the shell's
   * event and the storage change); records already applied rebuild nothing.
   */
  private followCacheChange(): void {
    const records = readCachedTodos();
    const applied = this.appliedRecords;
    if (records.length === applied.length && records.every((record, index) => record === applied[index])) return;
    this.applyTodoCacheSnapshot(records);
  }

  /**
   * Converts the records, keeping the view flags of tasks the board already shows, and the task
   * itself where nothing changed: one changed record out of thousands then costs the store's
   * listeners and the views one task, not all of them.
   */
  private toBoardTasks(records: readonly ServiceTodo[], groups: readonly TaskGroup[]): TaskRecord[] {
    const previous = new Map(toRaw(this.store.tasks).map((task) => [boardKey(task), task]));
    const userId = this.currentUserId();
    // Two records of one key (never expected) must not end as one shared object.
    const reused = new Set<TaskRecord>();
    return records.map((todo) => {
      const task = taskFromService(todo, groups, userId);
      const existing = previous.get(boardKey(task));
      if (!existing) return task;
      const kept = { ...task, selected: existing.selected, expanded: existing.expanded, applied: existing.applied };
      if (reused.has(existing) || !sameData(kept, existing)) return kept;
      reused.add(existing);
      return existing;
    });
  }

  applyTodoCacheSnapshot(records: readonly ServiceTodo[]): void {
    this.appliedRecords = records;
    const converted = this.toBoardTasks(
      foldRepeatingTodos(records.filter((todo) => !isOccurrence(todo))),
      this.store.taskGroups,
    );
    const localOnly = toRaw(this.store.tasks)
      .filter((task) => !isServiceId(task.id))
      .map(withNormalReminderType);
    const ids = new Set(converted.map((task) => task.id));
    const keys = new Set(converted.map(boardKey));
    const drafts = toRaw(this.store.pendingTasks)
      .filter((draft: DraftTask) => !draft.remoteTaskId || ids.has(draft.remoteTaskId) || keys.has(draft.remoteTaskId))
      .map(withNormalReminderType);
    this.store.$patch((state) => {
      state.tasks = [...converted, ...localOnly];
      state.pendingTasks = drafts;
    });
  }

  /**
   * The full load from the service; only the newest load touches the store, the cache and the
   * reminder list, and only its failure is reported (an overtaken load resolves quietly).
   */
  async syncTaskBoardRemoteInBackground(): Promise<void> {
    if (!getToken()) return;
    const generation = this.startGeneration();
    this.store.taskBoardRemoteLoading = true;
    this.store.taskBoardRemoteError = '';
    try {
      const [own, participating, groupPage] = await Promise.all([
        fetchAllPages((page, page_size) => this.api.listTodos({ scope: 'all', sort: 'manual', page, page_size })),
        fetchAllPages((page, page_size) => this.api.listParticipatingTodos({ page, page_size })),
        this.api.listTodoGroups({ page: 1, page_size: 200 }),
      ]);
      if (generation !== this.generation) return;
      const merged = new Map<string, ServiceTodo>();
      for (const todo of [...own, ...participating]) merged.set(todo.id, todo);
      const mergedList = [...merged.values()];
      const groups = (groupPage?.items ?? [])
        .filter((group) => group.deleted_at === null || group.deleted_at === undefined)
        .map((group) => ({ id: group.id, name: group.name, isDefault: group.is_default === true }));
      const folded = foldRepeatingTodos(mergedList);
      this.store.$patch((state) => {
        state.taskGroups = groups;
        state.tasks = this.toBoardTasks(folded, groups);
      });
      reconcileCachedTodos(mergedList, 'remote-sync');
      mergeCachedRepeatOccurrences(folded.filter(isOccurrence), 'remote-sync');
      void syncNativeReminders(readCachedTodos(), this.currentUserId());
    } catch (error) {
      if (generation !== this.generation) return;
      this.store.taskBoardRemoteError = errorText(error) || SYNC_FAILED_TEXT;
      throw error;
    } finally {
      if (generation === this.generation) this.store.taskBoardRemoteLoading = false;
    }
  }

  loadTaskBoardRemote(): Promise<void> {
    return this.syncTaskBoardRemoteInBackground();
  }

  async refreshTaskBoardRepeatOccurrences(): Promise<void> {
    try {
      await this.syncTaskBoardRemoteInBackground();
    } catch (error) {
      this.store.taskBoardRemoteError = errorText(error) || REPEAT_REFRESH_FAILED_TEXT;
    }
  }

  /** Starts a full load without waiting; its failure is already on the store. */
  loadTaskBoard(reason: string): void {
    this.syncTaskBoardRemoteInBackground().catch((error: unknown) => {
      pageLog('task-sync', 'refresh:error', { reason, error: errorText(error) });
    });
  }

  /** Starts a new load generation; any load still running loses its right to apply. */
  private startGeneration(): number {
    this.generation += 1;
    return this.generation;
  }

  resetForUser(userId: string | null): void {
    // A load started for the previous session must not land in the new user's store or cache.
    this.startGeneration();
    this.stopTodoCacheSync();
    // The reset must not land on the new user's saved snapshot.
    setWorkspaceSnapshotUser(null);
    this.store.$patch((state) => Object.assign(state, initialWorkspaceState()));
    this.store.$patch((state) => Object.assign(state, readWorkspaceSnapshot(userId)));
    setWorkspaceSnapshotUser(userId);
    this.startTodoCacheSync();
  }

  clearForLogout(): void {
    this.startGeneration();
    this.stopTodoCacheSync();
    setWorkspaceSnapshotUser(null);
    this.store.$patch((state) => Object.assign(state, initialWorkspaceState()));
  }

  clearLegacyLocalData(): void {
    removeKey(LEGACY_WORKSPACE_SNAPSHOT_KEY);
    removeLegacyTodoCache();
  }

  syncCachedTodosToNative(): void {
    void syncNativeReminders(readCachedTodos(), this.currentUserId());
  }

  clearNativeReminders(): void {
    void syncNativeReminders([], null);
  }
}

let windowController: WorkspaceController | undefined;

/** The one controller of this window, over its workspace store. */
export function useWorkspaceController(): WorkspaceController {
  windowController ??= new WorkspaceController(useWorkspaceStore());
  return windowController;
}
