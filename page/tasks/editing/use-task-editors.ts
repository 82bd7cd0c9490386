// The state behind the task editors: which inline editor, menu, picker or dialog is open, the
// detail editor's form, and what each choice changes through the board operations.
import { reactive, ref, shallowRef, type InjectionKey, type Ref } from 'vue';
import type { ListFieldGesture } from '../board/board-gestures';
import type { BoardRow } from '../board/board-rows';
import type { TaskBoardEditors } from '../board/board-editors';
import { workdayScheduleNote } from '../chinese-calendar';
import { sendDotodoRequest, type DotodoRequest } from '../dotodo-request';
import { repeatRuleOnTypeChange, type RepeatRule } from '../repeat-rule';
import { completeSchedule } from '../schedule-rule';
import type { TaskRecord, TaskSubtask } from '../task-record';
import {
  PRIORITY_LABELS,
  REMINDER_LABELS,
  repeatLabel,
  type ReminderType,
  type RepeatType,
  type TaskPriority,
  type TaskStatus,
} from '../task-vocabulary';
import { errorText } from '../../foundation/native-bridge';
import type { CustomRepeatKind } from './custom-repeat';
import {
  detailDotodoRequest,
  draftSubtask,
  executeGate,
  existingTaskSave,
  formFromTask,
  newTaskForm,
  newTaskSave,
  type DetailForm,
  type NewTaskFields,
} from './detail-form';
import {
  CONTEXT_MENU_SIZE,
  placeContextMenu,
  placeFlipping,
  placeInlineEditor,
  type FlipPlacement,
  type TriggerRect,
} from './editor-placement';
import { PreBlockStatuses, blockedToggle, statusButtonPress, statusStep, timeBasedStatus } from './status-rules';

/** The board operations the editors call (the workspace controller in the app). */
export interface TaskEditorOperations {
  patchTask(id: string, patch: Partial<TaskRecord>): Promise<void>;
  setTaskStatus(id: string, status: TaskStatus): Promise<void>;
  completeTask(id: string, done: boolean): Promise<boolean>;
  setTaskPriority(id: string, priority: TaskPriority): Promise<void>;
  setTaskRepeat(id: string, type: RepeatType, rule?: RepeatRule | null): Promise<void>;
  saveTaskDetail(id: string, changes: Partial<TaskRecord>, subtasks: readonly TaskSubtask[]): Promise<void>;
  createBoardTask(title: string, fields: NewTaskFields, options: { insert: 'top' | 'bottom' }): Promise<string | null>;
  deleteTask(id: string): Promise<boolean>;
}

/** What the editors read from the workspace. */
export interface TaskEditorStore {
  tasks: TaskRecord[];
  /** The assistant's draft cards, which the same editors change locally. */
  pendingTasks?: TaskRecord[];
  taskBoardRemoteError: string;
  /** The assistant is answering: "帮我执行" waits. */
  loading: boolean;
}

export interface EditorToasts {
  success(text: string): void;
  info(text: string): void;
  warning(text: string): void;
  error(text: string): void;
}

/**
 * Sharing, participants and completion details come from the friends part of the page; until it
 * registers, "分享" is hidden and participants show as text.
 */
export interface TaskSharingProvider {
  shareTask?(task: TaskRecord): void;
  openParticipantPicker?(request: { event: MouseEvent; task: BoardRow | TaskRecord; form?: DetailForm }): void;
  openCompletionPopover?(request: { event: MouseEvent; task: BoardRow | TaskRecord }): void;
  closeAll?(): void;
}

export type EditorScope = 'task' | 'new-task';

export interface FieldEditorState {
  type: ListFieldGesture['type'];
  taskId: string;
  key?: 'startAt' | 'dueAt';
  scope: EditorScope;
  left: number;
  top: number;
  width: number;
  anchor: Element | null;
}

export interface ContextMenuState {
  task: TaskRecord;
  left: number;
  top: number;
}

export interface RepeatPickerState {
  /** The stored task's id, or null for the detail form. */
  taskId: string | null;
  current: RepeatType;
  /** For "工作日": follow the official holidays. */
  holidayAdjusted: boolean;
  /** The note for a year whose holiday schedule is not published yet, else null. */
  scheduleNote: string | null;
  place: FlipPlacement;
  anchor: Element | null;
}

export interface CustomRepeatState {
  kind: CustomRepeatKind;
  taskId: string | null;
  rule: RepeatRule;
}

export interface DetailState {
  /** The stored task's id, null for a new task. */
  taskId: string | null;
  task: TaskRecord | null;
  insert: 'top' | 'bottom';
  trigger: HTMLElement | null;
  busy: boolean;
  /** A draft card of the assistant: it offers the fixed draft groups and answers in its own words. */
  draft?: boolean;
}

/** The groups a draft card's detail editor offers, whatever the board has. */
export const DRAFT_GROUPS: readonly string[] = ['今日任务', '客户跟进', '内容创作', '个人事务'];
export const DRAFT_SAVED_TEXT = '任务详情已保存';
export const DRAFT_SAVE_FAILED_TEXT = '任务详情保存失败';
export const DRAFT_UNTITLED = '未命名任务';

export const TIME_UPDATED_TEXT = '时间已更新';
export const OPENED_DETAIL_TEXT = '已打开任务详情';
export const OCCURRENCE_REPEAT_TEXT = '周期实例不能修改循环规则，请修改原任务';
export const DELETE_ARMED_TEXT = '再次点击确认删除任务';
export const OPEN_MARK = 'data-detail-open';

const rectOf = (element: Element | null): TriggerRect => {
  const rect = element?.getBoundingClientRect();
  return rect ? { left: rect.left, top: rect.top, bottom: rect.bottom, width: rect.width } : { left: 0, top: 0, bottom: 0, width: 0 };
};
const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

interface EditorsInput {
  store: TaskEditorStore;
  operations: TaskEditorOperations;
  toasts: EditorToasts;
  groupNames: () => string[];
  sharing: () => TaskSharingProvider | null;
  /** Runs on the next frame (tests pass a synchronous one). */
  nextFrame?: (action: () => void) => void;
  dispatchRequest?: (request: DotodoRequest) => void;
  /** The clock, in Unix seconds (tests set their own). */
  nowSeconds?: () => number;
}

export function useTaskEditors(input: EditorsInput) {
  const { store, operations, toasts } = input;
  const nextFrame = input.nextFrame ?? ((action: () => void) => requestAnimationFrame(() => action()));
  const memory = new PreBlockStatuses();
  const nowSeconds = input.nowSeconds ?? (() => Math.floor(Date.now() / 1000));

  const fieldEditor = shallowRef<FieldEditorState | null>(null);
  const contextMenu = shallowRef<ContextMenuState | null>(null);
  const deleteArmedFor = ref('');
  const repeatPicker = shallowRef<RepeatPickerState | null>(null);
  const customRepeat = shallowRef<CustomRepeatState | null>(null);
  const detail = shallowRef<DetailState | null>(null);
  const form = reactive(newTaskForm('', [], nowSeconds())) as DetailForm;
  let createdListener: ((id: string) => void) | undefined;

  const taskById = (id: string) => store.tasks.find((task) => task.id === id) ?? store.pendingTasks?.find((task) => task.id === id);

  function showFailure(fallback: string, errorBefore: string, thrown?: unknown): void {
    const current = store.taskBoardRemoteError;
    // The board shows each new remote error as it appears.
    if (current && current !== errorBefore) return;
    toasts.error((thrown === undefined ? '' : errorText(thrown)) || current || fallback);
  }

  /** Closes the inline editors, menu and pickers; the detail editor stays. */
  function closePopovers(): void {
    fieldEditor.value = null;
    contextMenu.value = null;
    repeatPicker.value = null;
    input.sharing()?.closeAll?.();
  }

  function closeAll(): void {
    closePopovers();
    customRepeat.value = null;
  }

  // Inline field editors.

  function openField(request: { type: FieldEditorState['type']; taskId: string; key?: 'startAt' | 'dueAt'; anchor: Element | null; scope: EditorScope }): void {
    const open = fieldEditor.value;
    const same = open && open.type === request.type && open.taskId === request.taskId && open.key === request.key && open.scope === request.scope;
    closePopovers();
    if (same) return;
    const place = placeInlineEditor(request.type, rectOf(request.anchor), viewport());
    fieldEditor.value = { ...request, left: place.left, top: place.top, width: place.width };
  }

  function openFieldEditor(gesture: ListFieldGesture): void {
    const anchor = (gesture.event.currentTarget as Element | null) ?? (gesture.event.target as Element | null);
    openField({ type: gesture.type, taskId: gesture.taskId, key: gesture.key, anchor, scope: 'task' });
  }

  /** The time editor for the detail editor's own dates. */
  function openFormTime(key: 'startAt' | 'dueAt', anchor: Element | null): void {
    openField({ type: 'time', taskId: detail.value?.taskId ?? '', key, anchor, scope: 'new-task' });
  }

  async function applyTime(seconds: number): Promise<void> {
    const editor = fieldEditor.value;
    if (!editor?.key) return;
    fieldEditor.value = null;
    if (editor.scope === 'new-task') {
      form[editor.key] = seconds;
      const schedule = completeSchedule(form.startAt, form.dueAt, nowSeconds());
      const clock = timeBasedStatus({ status: form.status, completed: detail.value?.task?.completed ?? false, ...schedule }, nowSeconds());
      if (clock) form.status = clock;
      toasts.success(TIME_UPDATED_TEXT);
      return;
    }
    const task = taskById(editor.taskId);
    if (!task) return;
    // The status follows the times the task will really have: a due before the start moves.
    const schedule = completeSchedule(editor.key === 'startAt' ? seconds : task.startAt, editor.key === 'dueAt' ? seconds : task.dueAt, task.createdAt);
    const clock = timeBasedStatus({ ...task, ...schedule }, nowSeconds());
    const patch: Partial<TaskRecord> = { [editor.key]: seconds };
    if (clock && clock !== task.status) patch.status = clock;
    toasts.success(TIME_UPDATED_TEXT);
    await operations.patchTask(task.id, patch);
  }

  async function applyStatus(taskId: string, status: TaskStatus): Promise<boolean> {
    const task = taskById(taskId);
    if (!task) return false;
    const step = statusStep(task, status, memory);
    if (step.kind === 'refuse') {
      toasts.warning(step.text);
      return false;
    }
    if (step.kind === 'complete') await operations.completeTask(task.id, true);
    else if (step.kind === 'patch') await operations.patchTask(task.id, { status: step.status });
    else await operations.setTaskStatus(task.id, step.status);
    return true;
  }

  async function chooseStatus(status: TaskStatus): Promise<void> {
    const editor = fieldEditor.value;
    fieldEditor.value = null;
    if (editor && (await applyStatus(editor.taskId, status))) toasts.success(`状态已改为${status}`);
  }

  async function choosePriority(priority: TaskPriority): Promise<void> {
    const editor = fieldEditor.value;
    fieldEditor.value = null;
    if (!editor) return;
    await operations.setTaskPriority(editor.taskId, priority);
    toasts.success(`优先级已改为${PRIORITY_LABELS[priority]}`);
  }

  async function chooseReminder(reminderType: ReminderType): Promise<void> {
    const editor = fieldEditor.value;
    fieldEditor.value = null;
    if (!editor) return;
    await operations.patchTask(editor.taskId, { reminderType });
    toasts.success(`提醒方式已改为${REMINDER_LABELS[reminderType]}`);
  }

  async function saveNotes(text: string): Promise<void> {
    const editor = fieldEditor.value;
    fieldEditor.value = null;
    if (!editor) return;
    const notes = text.trim();
    await operations.patchTask(editor.taskId, { notes });
    toasts.success(notes ? '已保存备注' : '已清空备注');
  }

  async function toggleBlocked(taskId: string): Promise<void> {
    closePopovers();
    const task = taskById(taskId);
    if (!task) return;
    const outcome = blockedToggle(task, memory, nowSeconds());
    if (outcome.kind === 'refuse') {
      toasts.warning(outcome.text);
      return;
    }
    if (await applyStatus(taskId, outcome.status)) toasts.success(outcome.text);
  }

  // Context menu.

  function openContextMenu(request: { event: MouseEvent; task: BoardRow | TaskRecord }): void {
    request.event.preventDefault?.();
    closePopovers();
    if (deleteArmedFor.value !== request.task.id) deleteArmedFor.value = '';
    contextMenu.value = { task: request.task, ...placeContextMenu({ x: request.event.clientX, y: request.event.clientY }, viewport()) };
  }

  function closeContextMenu(): void {
    contextMenu.value = null;
  }

  function editFromMenu(): void {
    const menu = contextMenu.value;
    contextMenu.value = null;
    if (menu) openTaskDetail({ task: menu.task, trigger: null });
  }

  function shareFromMenu(): void {
    const menu = contextMenu.value;
    contextMenu.value = null;
    if (menu) input.sharing()?.shareTask?.(menu.task);
  }

  async function deleteFromMenu(): Promise<void> {
    const menu = contextMenu.value;
    if (!menu) return;
    if (deleteArmedFor.value !== menu.task.id) {
      deleteArmedFor.value = menu.task.id;
      toasts.warning(DELETE_ARMED_TEXT);
      return;
    }
    deleteArmedFor.value = '';
    contextMenu.value = null;
    if (detail.value?.taskId === menu.task.id) closeDetail();
    const before = store.taskBoardRemoteError;
    if (await operations.deleteTask(menu.task.id)) toasts.success('已删除任务');
    else showFailure('删除任务失败', before);
  }

  // Repeat picker and custom repeat dialog.

  // A "工作日" rule runs from its start or from today, whichever is later; that year's schedule decides the note.
  function scheduleNoteFor(startAt: number | null | undefined): string | null {
    const now = nowSeconds();
    const from = typeof startAt === 'number' && startAt > now ? startAt : now;
    return workdayScheduleNote(new Date(from * 1000).getFullYear());
  }

  function openRepeatFor(
    taskId: string | null,
    repeat: { current: RepeatType; holidayAdjusted: boolean; startAt: number | null | undefined },
    anchor: Element | null,
    isOccurrence: boolean,
  ): void {
    if (isOccurrence) {
      closePopovers();
      toasts.warning(OCCURRENCE_REPEAT_TEXT);
      return;
    }
    const open = repeatPicker.value;
    closePopovers();
    if (open && open.taskId === taskId) return;
    repeatPicker.value = {
      taskId,
      current: repeat.current,
      holidayAdjusted: repeat.holidayAdjusted,
      scheduleNote: scheduleNoteFor(repeat.startAt),
      anchor,
      place: placeFlipping(rectOf(anchor), viewport(), 'repeat'),
    };
  }

  function openRepeatPicker(request: { event: MouseEvent; task: BoardRow | TaskRecord }): void {
    const anchor = (request.event.currentTarget as Element | null) ?? (request.event.target as Element | null);
    const { task } = request;
    const repeat = { current: task.repeatType, holidayAdjusted: task.holidayAdjusted !== false, startAt: task.startAt };
    openRepeatFor(task.id, repeat, anchor, task.isRepeatOccurrence);
  }

  function openFormRepeat(anchor: Element | null): void {
    const repeat = { current: form.repeatType, holidayAdjusted: form.holidayAdjusted, startAt: form.startAt };
    openRepeatFor(null, repeat, anchor, detail.value?.task?.isRepeatOccurrence ?? false);
  }

  /** "按法定节假日调整" switched on or off for a "工作日" task; the picker stays open. */
  async function chooseHolidayAdjusted(on: boolean): Promise<void> {
    const picker = repeatPicker.value;
    if (!picker || picker.current !== 'workday') return;
    repeatPicker.value = { ...picker, holidayAdjusted: on };
    if (picker.taskId === null) form.holidayAdjusted = on;
    else await operations.patchTask(picker.taskId, { holidayAdjusted: on });
  }

  async function chooseRepeat(type: RepeatType): Promise<void> {
    const picker = repeatPicker.value;
    repeatPicker.value = null;
    if (!picker) return;
    const task = picker.taskId === null ? null : taskById(picker.taskId);
    if (type === 'custom' || type === 'monthly' || type === 'yearly') {
      const start = task ? task.startAt : form.startAt;
      const current = task ? task.repeatRule : form.repeatRule;
      customRepeat.value = { kind: type, taskId: picker.taskId, rule: repeatRuleOnTypeChange(start, type, current) };
      return;
    }
    if (picker.taskId === null) {
      // A newly chosen "工作日" follows the official holidays until the user says otherwise.
      if (type === 'workday' && form.repeatType !== 'workday') form.holidayAdjusted = true;
      form.repeatType = type;
      form.repeatRule = null;
    } else {
      await operations.setTaskRepeat(picker.taskId, type);
    }
    // The detail editor of a draft card speaks of its own form.
    const draftForm = picker.taskId === null && detail.value?.draft === true;
    toasts.success(`${draftForm ? '详情循环已改为' : '循环创建已改为'}${repeatLabel(type)}`);
  }

  async function saveCustomRepeat(rule: RepeatRule): Promise<void> {
    const dialog = customRepeat.value;
    customRepeat.value = null;
    if (!dialog) return;
    if (dialog.taskId === null) {
      form.repeatType = dialog.kind;
      form.repeatRule = rule;
    } else {
      await operations.setTaskRepeat(dialog.taskId, dialog.kind, rule);
    }
    toasts.success(`${repeatLabel(dialog.kind)}规则已保存`);
  }

  function closeCustomRepeat(): void {
    customRepeat.value = null;
  }

  // Detail editor.

  function markOpen(trigger: HTMLElement | null, on: boolean): void {
    if (!trigger) return;
    if (on) trigger.setAttribute(OPEN_MARK, 'true');
    else trigger.removeAttribute(OPEN_MARK);
  }

  function fillForm(next: DetailForm): void {
    Object.assign(form, next);
  }

  function openTaskCreator(request: { group: string; trigger: HTMLElement | null; insert: 'top' | 'bottom'; created?: (id: string) => void }): void {
    closeAll();
    if (detail.value) markOpen(detail.value.trigger, false);
    fillForm(newTaskForm(request.group, input.groupNames(), nowSeconds()));
    createdListener = request.created;
    detail.value = { taskId: null, task: null, insert: request.insert, trigger: request.trigger, busy: false };
  }

  function openTaskDetail(request: { task: BoardRow | TaskRecord; trigger: HTMLElement | null }): void {
    closePopovers();
    customRepeat.value = null;
    if (detail.value) markOpen(detail.value.trigger, false);
    const task = taskById(request.task.id) ?? request.task;
    fillForm(formFromTask(task));
    createdListener = undefined;
    const draft = store.pendingTasks?.some((item) => item.id === task.id) ?? false;
    detail.value = { taskId: task.id, task, insert: 'top', trigger: request.trigger, busy: false, draft };
    request.trigger?.focus({ preventScroll: true });
    markOpen(request.trigger, true);
    toasts.info(OPENED_DETAIL_TEXT);
  }

  function closeDetail(): void {
    const open = detail.value;
    closeAll();
    detail.value = null;
    if (!open) return;
    markOpen(open.trigger, false);
    open.trigger?.focus({ preventScroll: true });
  }

  function pressFormStatus(): void {
    const outcome = statusButtonPress(form, detail.value?.task?.isParticipating ?? false, nowSeconds());
    if (outcome.kind === 'refuse') {
      toasts.warning(outcome.text);
      return;
    }
    form.status = outcome.status;
    toasts.success(outcome.text);
  }

  function addFormSubtask(): void {
    form.subtasks.push(draftSubtask(Date.now(), form.subtasks.length));
  }

  async function saveDetail(): Promise<void> {
    const open = detail.value;
    if (!open || open.busy) return;
    const before = store.taskBoardRemoteError;
    detail.value = { ...open, busy: true };
    try {
      if (open.taskId !== null && open.task) {
        if (open.draft && form.title.trim() === '') form.title = DRAFT_UNTITLED;
        const { changes, subtasks } = existingTaskSave(form, taskById(open.taskId) ?? open.task, nowSeconds());
        Object.assign(form, { title: changes.title, startAt: changes.startAt, dueAt: changes.dueAt });
        await operations.saveTaskDetail(open.taskId, changes, subtasks);
        closeDetail();
        toasts.success(open.draft ? DRAFT_SAVED_TEXT : '已保存任务详情');
        return;
      }
      const { title, fields } = newTaskSave(form, nowSeconds());
      Object.assign(form, { title, startAt: fields.startAt, dueAt: fields.dueAt });
      const id = await operations.createBoardTask(title, fields, { insert: open.insert });
      if (!id) {
        showFailure('新建任务失败', before);
        return;
      }
      const listener = createdListener;
      closeDetail();
      nextFrame(() => listener?.(id));
      toasts.success('已保存新建任务');
    } catch (error) {
      showFailure(open.draft ? DRAFT_SAVE_FAILED_TEXT : open.taskId !== null ? '保存任务详情失败' : '新建任务失败', before, error);
    } finally {
      if (detail.value?.busy) detail.value = { ...detail.value, busy: false };
    }
  }

  function executeDetail(): void {
    const open = detail.value;
    if (!open) return;
    const gate = executeGate(open.taskId, store.loading);
    if (!gate.enabled || !open.task) {
      toasts.warning(gate.refusal);
      return;
    }
    (input.dispatchRequest ?? sendDotodoRequest)(detailDotodoRequest(form, open.task, Date.now()));
  }

  const editors: TaskBoardEditors = {
    openTaskCreator,
    openFieldEditor,
    openRepeatPicker,
    toggleBlocked: (id) => void toggleBlocked(id),
    openContextMenu,
    openTaskDetail,
    openParticipantPicker: (request) => {
      closePopovers();
      input.sharing()?.openParticipantPicker?.(request);
    },
    openCompletionPopover: (request) => {
      closePopovers();
      input.sharing()?.openCompletionPopover?.(request);
    },
    closeAll,
    contextTaskId: () => contextMenu.value?.task.id ?? '',
    detailTaskId: () => detail.value?.taskId ?? '',
  };

  return {
    editors,
    memory,
    form,
    fieldEditor,
    contextMenu,
    deleteArmed: (taskId: string) => deleteArmedFor.value === taskId,
    repeatPicker,
    customRepeat,
    detail: detail as Ref<DetailState | null>,
    taskById,
    closePopovers,
    closeAll,
    applyTime,
    chooseStatus,
    choosePriority,
    chooseReminder,
    saveNotes,
    toggleBlocked,
    closeContextMenu,
    editFromMenu,
    shareFromMenu,
    deleteFromMenu,
    chooseRepeat,
    chooseHolidayAdjusted,
    saveCustomRepeat,
    closeCustomRepeat,
    openFormTime,
    openFormRepeat,
    pressFormStatus,
    addFormSubtask,
    saveDetail,
    executeDetail,
    closeDetail,
    contextMenuSize: CONTEXT_MENU_SIZE,
  };
}

export type TaskEditorsState = ReturnType<typeof useTaskEditors>;

export const TASK_EDITORS_STATE: InjectionKey<TaskEditorsState> = Symbol('task-editors-state');
