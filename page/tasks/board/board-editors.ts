// The editors the board opens (task detail, inline field editors, context menu, repeat picker,
// participant and completion popovers) come from the task editing part of the page. They reach
// the board through this key; without them the board offers its quick path for new tasks only.
import type { InjectionKey } from 'vue';
import type { ListFieldGesture } from './board-gestures';
import type { BoardRow } from './board-rows';

export interface TaskBoardEditors {
  /** `created` hears, a frame after the editor saved it, the id of the task it made. */
  openTaskCreator(request: {
    group: string;
    trigger: HTMLElement | null;
    insert: 'top' | 'bottom';
    created?: (id: string) => void;
  }): void;
  openFieldEditor(request: ListFieldGesture): void;
  openRepeatPicker(request: { event: MouseEvent; task: BoardRow }): void;
  toggleBlocked(taskId: string): void;
  openContextMenu(request: { event: MouseEvent; task: BoardRow }): void;
  openTaskDetail(request: { task: BoardRow; trigger: HTMLElement | null }): void;
  openParticipantPicker(request: { event: MouseEvent; task: BoardRow }): void;
  openCompletionPopover(request: { event: MouseEvent; task: BoardRow }): void;
  /** The board's single close-everything step reaches the editors through this. */
  closeAll(): void;
  /** The id of the task whose context menu is open, '' when none. */
  contextTaskId(): string;
  /** The id of the task open in the detail editor, '' when none (the gantt marks its rows and bars). */
  detailTaskId?(): string;
}

export const TASK_BOARD_EDITORS: InjectionKey<TaskBoardEditors> = Symbol('task-board-editors');
