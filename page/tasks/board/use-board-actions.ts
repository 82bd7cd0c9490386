// The host's answers to the views' gestures: each becomes a board operation with its toast, and
// the group gestures keep the board's own group names and order.
import { computed, ref, type ComputedRef, type Ref } from 'vue';
import type { TaskGroup, TaskRecord } from '../task-record';
import { errorText } from '../../foundation/native-bridge';
import type { RowGroup } from './board-grouping';
import type { ListFieldGesture } from './board-gestures';
import { deletionTarget, nextGroupName, type TaskMoveGesture } from './board-moves';
import type { BoardViewId } from './board-preferences';
import type { BoardRow } from './board-rows';
import type { TaskBoardEditors } from './board-editors';
import type { BoardPreferences } from './use-board-preferences';

export const NOT_SERVICE_MOVE_TEXT = '任务或目标分组不是后端数据';
export const QUICK_TASK_TITLE = '新建任务';

/** The board operations the host calls (the workspace controller in the app). */
export interface BoardHostOperations {
  toggleTaskExpanded(id: string): void;
  toggleSubtask(id: string, subtaskId: string): Promise<void>;
  updateSubtask(id: string, subtaskId: string, changes: { name?: string; completed?: boolean }): Promise<void>;
  moveSubtask(id: string, fromIndex: number, toIndex: number): Promise<void>;
  addSubtask(id: string, name?: string): Promise<void>;
  completeTask(id: string, done: boolean): Promise<boolean>;
  cycleTaskPriority(id: string): Promise<void>;
  patchTask(id: string, patch: Partial<TaskRecord>): Promise<void>;
  moveTaskToGroup(id: string, groupName?: string | null, beforeId?: string | null): Promise<boolean>;
  createTaskGroup(name: string): Promise<TaskGroup | null>;
  renameTaskGroup(oldName: string, newName: string): Promise<boolean>;
  deleteTaskGroupByName(name: string): Promise<boolean>;
  moveTasksToGroup(fromName: string, toName: string): Promise<boolean>;
  createBoardTask(title: string, fields?: Record<string, unknown>, options?: { insert?: 'top' | 'bottom' }): Promise<string | null>;
  deleteTask(id: string): Promise<boolean>;
  loadTaskBoardSettingsRemote(): Promise<Record<string, unknown> | null>;
  saveTaskBoardSettingsRemote(settings: Record<string, unknown>): Promise<Record<string, unknown> | null>;
  loadTaskBoard(reason: string): void;
}

export interface BoardStoreView {
  tasks: TaskRecord[];
  taskGroups: TaskGroup[];
  taskBoardRemoteError: string;
}

export interface BoardToasts {
  success(text: string): void;
  info(text: string): void;
  warning(text: string): void;
  error(text: string): void;
}

interface ActionsInput {
  store: BoardStoreView;
  operations: BoardHostOperations;
  preferences: BoardPreferences;
  groups: ComputedRef<RowGroup[]>;
  toasts: BoardToasts;
  editors: TaskBoardEditors | null;
  closeEverything: () => void;
  /** Opens a task just made through the quick path for renaming in the current view. */
  renameCreatedTask: (id: string) => void;
}

export interface DeleteDialogState {
  name: string;
  count: number;
  busy: boolean;
}

const NEWLY_MADE_MARK_MS = 1200;

export function useBoardActions(input: ActionsInput) {
  const { store, operations, preferences, groups, toasts, editors } = input;
  const createdNames = ref<string[]>([]);
  const ownOrder = ref<string[]>([]);
  const createdGroupName = ref('');
  const createdTaskId = ref('');
  const deleteDialog = ref<DeleteDialogState | null>(null) as Ref<DeleteDialogState | null>;
  let groupCounter = 0;
  const markTimers: ReturnType<typeof setTimeout>[] = [];

  const view = () => preferences.view.value;
  const isCustom = () => preferences.live.groupBy === 'custom';
  const shownNames = () => groups.value.map((group) => group.name);
  const taskById = (id: string) => store.tasks.find((task) => task.id === id);

  /**
   * Shows a failure unless the store already announced the same text: the board shows every new
   * remote error as it appears, and an error that did not change would otherwise stay unseen.
   */
  function showFailure(fallback: string, errorBefore: string, thrown?: unknown): void {
    const current = store.taskBoardRemoteError;
    if (current && current !== errorBefore) return;
    toasts.error(current || (thrown === undefined ? '' : errorText(thrown)) || fallback);
  }

  function briefly(target: Ref<string>, value: string): void {
    target.value = value;
    markTimers.push(
      setTimeout(() => {
        if (target.value === value) target.value = '';
      }, NEWLY_MADE_MARK_MS),
    );
  }

  // Tasks and subtasks.

  function toggleTask(id: string): void {
    const task = taskById(id);
    operations.toggleTaskExpanded(id);
    if (view() === 'list' && task) toasts.info(task.expanded ? '已收起子任务' : '已展开子任务');
  }

  async function toggleSubtask(id: string, subtaskId: string): Promise<void> {
    const completing = !taskById(id)?.subtasks.find((subtask) => subtask.id === subtaskId)?.completed;
    const before = store.taskBoardRemoteError;
    await operations.toggleSubtask(id, subtaskId);
    if (view() === 'list' && !(store.taskBoardRemoteError && store.taskBoardRemoteError !== before)) {
      toasts.success(completing ? '已完成子任务' : '已恢复子任务');
    }
  }

  async function renameSubtask(gesture: { taskId: string; subtaskId: string; title: string }): Promise<void> {
    await operations.updateSubtask(gesture.taskId, gesture.subtaskId, { name: gesture.title });
    toasts.success('已重命名子任务');
  }

  async function addSubtask(id: string): Promise<void> {
    const before = store.taskBoardRemoteError;
    try {
      await operations.addSubtask(id);
      toasts.success('已添加子任务');
    } catch (error) {
      showFailure('创建子任务失败', before, error);
    }
  }

  async function toggleComplete(id: string): Promise<void> {
    const task = taskById(id);
    if (!task) return;
    await operations.completeTask(id, !(task.mineCompleted ?? task.completed));
  }

  async function cyclePriority(id: string): Promise<void> {
    await operations.cycleTaskPriority(id);
    const priority = taskById(id)?.priority;
    toasts.success(`优先级已改为${priority === 'high' ? '高' : priority === 'low' ? '低' : '中'}`);
  }

  async function renameTask(gesture: { taskId: string; title: string }): Promise<void> {
    const title = gesture.title.trim();
    if (title === '') return;
    await operations.patchTask(gesture.taskId, { title });
    toasts.success('已重命名任务');
  }

  async function moveSubtask(id: string, from: number, to: number): Promise<void> {
    const before = store.taskBoardRemoteError;
    await operations.moveSubtask(id, from, to);
    if (!(store.taskBoardRemoteError && store.taskBoardRemoteError !== before)) toasts.success('子任务顺序已更新');
  }

  async function deleteTask(id: string): Promise<void> {
    const before = store.taskBoardRemoteError;
    if (await operations.deleteTask(id)) toasts.success('已删除任务');
    else showFailure('删除任务失败', before);
  }

  /**
   * A dragged task: the view goes back to the store's own order, then the move runs; a move to
   * another group needs "自定义分组".
   */
  async function moveTask(gesture: TaskMoveGesture): Promise<void> {
    preferences.switchToManualSort();
    if (gesture.group !== undefined && !isCustom()) {
      toasts.warning('请切换到自定义分组后再跨组拖拽任务');
      return;
    }
    toasts.success(view() === 'board' ? '已调整任务卡片' : '已调整任务顺序');
    await operations.moveTaskToGroup(gesture.taskId, gesture.group ?? null, gesture.beforeTaskId);
  }

  /** The editor for a new task; without it, a task named "新建任务" is made and opened for renaming. */
  async function createTask(gesture: { group: string; trigger: HTMLElement | null }): Promise<void> {
    input.closeEverything();
    // A group's own button adds at its bottom; the toolbar's (no group) at the top.
    const insert = gesture.group ? 'bottom' : 'top';
    if (editors) {
      editors.openTaskCreator({ ...gesture, insert, created: (id) => briefly(createdTaskId, id) });
      return;
    }
    const before = store.taskBoardRemoteError;
    try {
      const named = gesture.group || store.taskGroups[0]?.name || '';
      const group = store.taskGroups.some((known) => known.name === named) ? named : undefined;
      const id = await operations.createBoardTask(QUICK_TASK_TITLE, { group, status: '待开始', source: 'manual' }, { insert });
      if (!id) {
        showFailure('新建任务失败', before);
        return;
      }
      briefly(createdTaskId, id);
      input.renameCreatedTask(id);
    } catch (error) {
      showFailure('新建任务失败', before, error);
    }
  }

  // Groups.

  async function createGroup(): Promise<void> {
    if (!isCustom()) {
      toasts.warning('请先切回自定义分组再新建分组');
      return;
    }
    const shown = shownNames();
    const inUse = [...shown, ...store.taskGroups.map((group) => group.name), ...createdNames.value];
    const next = nextGroupName(groupCounter, shown.length, inUse);
    groupCounter = next.counter;
    const group = await operations.createTaskGroup(next.name);
    if (!group) return;
    if (!createdNames.value.includes(group.name)) createdNames.value = [...createdNames.value, group.name];
    ownOrder.value = [...shownNames().filter((name) => name !== group.name), group.name];
    briefly(createdGroupName, group.name);
    toasts.success(view() === 'board' ? '已在右侧新建任务分组' : '已新建任务分组');
  }

  async function renameGroup(gesture: { previousName: string; nextName: string }): Promise<void> {
    if (!isCustom()) {
      toasts.warning('请先切回自定义分组再重命名分组');
      return;
    }
    const nextName = gesture.nextName.trim();
    if (nextName === '' || nextName === gesture.previousName) return;
    if (shownNames().some((name) => name === nextName)) {
      toasts.warning('已存在同名分组');
      return;
    }
    const swap = (names: string[]) => names.map((name) => (name === gesture.previousName ? nextName : name));
    createdNames.value = swap(createdNames.value);
    ownOrder.value = swap(ownOrder.value);
    if (await operations.renameTaskGroup(gesture.previousName, nextName)) toasts.success('已重命名分组');
  }

  function requestDeleteGroup(name: string): void {
    if (!isCustom()) {
      toasts.warning('请先切回自定义分组再删除分组');
      return;
    }
    if (store.taskGroups.some((group) => group.name === name && group.isDefault)) {
      toasts.warning('默认分组不能删除');
      return;
    }
    if (groups.value.length <= 1) {
      toasts.warning('至少保留一个任务分组');
      return;
    }
    const count = groups.value.find((group) => group.name === name)?.tasks.length ?? 0;
    deleteDialog.value = { name, count, busy: false };
  }

  function cancelDeleteGroup(announce: boolean): void {
    if (deleteDialog.value?.busy) return;
    deleteDialog.value = null;
    if (announce) toasts.info('已取消删除分组');
  }

  /**
   * Moves the group's tasks to the first other shown group the service knows, then deletes the
   * group; any failure leaves the dialog open and the group in place.
   */
  async function confirmDeleteGroup(): Promise<void> {
    const dialog = deleteDialog.value;
    if (!dialog || dialog.busy) return;
    const { name } = dialog;
    const holdsTasks = store.tasks.some((task) => task.group === name && !task.isParticipating);
    const target = deletionTarget(shownNames(), name, store.taskGroups);
    if (holdsTasks && target === null) {
      toasts.error(NOT_SERVICE_MOVE_TEXT);
      return;
    }
    dialog.busy = true;
    try {
      if (holdsTasks && target !== null && !(await operations.moveTasksToGroup(name, target))) return;
      if (!(await operations.deleteTaskGroupByName(name))) return;
    } finally {
      dialog.busy = false;
    }
    createdNames.value = createdNames.value.filter((created) => created !== name);
    ownOrder.value = ownOrder.value.filter((ordered) => ordered !== name);
    deleteDialog.value = null;
    toasts.success(holdsTasks ? `已删除「${name}」，任务已移动到「${target}」` : `已删除「${name}」`);
  }

  function moveGroup(gesture: { groupName: string; beforeGroupName: string | null }): void {
    if (!isCustom()) {
      toasts.warning('请先切回自定义分组再拖动分组');
      return;
    }
    const without = shownNames().filter((name) => name !== gesture.groupName);
    const at = gesture.beforeGroupName === null ? -1 : without.indexOf(gesture.beforeGroupName);
    ownOrder.value = at < 0 ? [...without, gesture.groupName] : [...without.slice(0, at), gesture.groupName, ...without.slice(at)];
    toasts.success('已调整分组顺序');
  }

  // Editors (opened through the hooks when present).

  const listField = (gesture: ListFieldGesture) => editors?.openFieldEditor(gesture);
  const repeatField = (gesture: { event: MouseEvent; task: BoardRow }) => editors?.openRepeatPicker(gesture);
  const toggleStatus = (id: string) => editors?.toggleBlocked(id);
  const taskContext = (gesture: { event: MouseEvent; task: BoardRow }) => editors?.openContextMenu(gesture);
  const taskDetail = (gesture: { task: BoardRow; trigger: HTMLElement | null }) => editors?.openTaskDetail(gesture);
  const participantField = (gesture: { event: MouseEvent; task: BoardRow }) => editors?.openParticipantPicker(gesture);
  const completionField = (gesture: { event: MouseEvent; task: BoardRow }) => editors?.openCompletionPopover(gesture);

  function dispose(): void {
    for (const timer of markTimers) clearTimeout(timer);
  }

  return {
    createdNames: computed(() => createdNames.value),
    ownOrder: computed(() => ownOrder.value),
    createdGroupName: computed(() => createdGroupName.value),
    createdTaskId: computed(() => createdTaskId.value),
    deleteDialog,
    handlers: {
      toggleTask,
      toggleSubtask,
      renameSubtask,
      moveSubtask,
      addSubtask,
      createTask,
      createGroup,
      listField,
      repeatField,
      toggleStatus,
      toggleComplete,
      cyclePriority,
      renameTask,
      moveTask,
      renameGroup,
      deleteGroup: requestDeleteGroup,
      moveGroup,
      taskContext,
      taskDetail,
      deleteTask,
      participantField,
      completionField,
    },
    cancelDeleteGroup,
    confirmDeleteGroup,
    dispose,
    viewOf: (): BoardViewId => view(),
  };
}
