// What the board's views report to the host. The views lay out rows and forward the user's
// gestures; the host turns them into board operations.
import type { BoardRow } from './board-rows';
import type { RowGroup } from './board-grouping';
import type { FieldKey } from './board-fields';
import type { TaskMoveGesture } from './board-moves';

export type BoardViewProps = {
  groups: RowGroup[];
  empty: boolean;
  visibleFields: FieldKey[];
  customGrouping: boolean;
  defaultGroupNames: string[];
  /** The group just made on this board ('' when none): highlighted, and opened for renaming in the kanban. */
  createdGroupName: string;
  /** The task just made ('' when none): scrolled into view and highlighted. */
  createdTaskId: string;
  contextTaskId: string;
  excludedParticipantIds: string[];
};

export type InlineFieldType = 'time' | 'status' | 'priority' | 'reminder' | 'notes';

export interface ListFieldGesture {
  event: MouseEvent;
  type: InlineFieldType;
  taskId: string;
  key?: 'startAt' | 'dueAt';
}

export interface BoardViewEmits {
  (event: 'toggleTask', taskId: string): void;
  (event: 'toggleSubtask', taskId: string, subtaskId: string): void;
  (event: 'renameSubtask', gesture: { taskId: string; subtaskId: string; title: string }): void;
  (event: 'moveSubtask', taskId: string, from: number, to: number): void;
  (event: 'addSubtask', taskId: string): void;
  (event: 'createTask', gesture: { group: string; trigger: HTMLElement | null }): void;
  (event: 'createGroup'): void;
  (event: 'listField', gesture: ListFieldGesture): void;
  (event: 'repeatField', gesture: { event: MouseEvent; task: BoardRow }): void;
  (event: 'toggleStatus', taskId: string): void;
  (event: 'toggleComplete', taskId: string): void;
  (event: 'cyclePriority', taskId: string): void;
  (event: 'renameTask', gesture: { taskId: string; title: string }): void;
  (event: 'moveTask', gesture: TaskMoveGesture): void;
  (event: 'renameGroup', gesture: { previousName: string; nextName: string }): void;
  (event: 'deleteGroup', name: string): void;
  (event: 'moveGroup', gesture: { groupName: string; beforeGroupName: string | null }): void;
  (event: 'taskContext', gesture: { event: MouseEvent; task: BoardRow }): void;
  (event: 'taskDetail', gesture: { task: BoardRow; trigger: HTMLElement | null }): void;
  (event: 'deleteTask', taskId: string): void;
  (event: 'participantField', gesture: { event: MouseEvent; task: BoardRow }): void;
  (event: 'completionField', gesture: { event: MouseEvent; task: BoardRow }): void;
  (event: 'toast', text: string): void;
}

/** A click on a field value, before the view names it as one of its gestures. */
export type CellGesture =
  | { kind: 'time'; key: 'startAt' | 'dueAt' }
  | { kind: 'status' | 'priority' | 'reminder' | 'notes' | 'repeat' | 'participants' | 'completion' | 'addSubtask' };

export const PARTICIPATING_STATUS_TEXT = '参与任务不能修改状态，只能设置完成';

/** Turns a click on a field value into the view's gesture. */
export function forwardCellGesture(emit: BoardViewEmits, row: BoardRow, gesture: CellGesture, event: MouseEvent): void {
  switch (gesture.kind) {
    case 'time':
      emit('listField', { event, type: 'time', taskId: row.id, key: gesture.key });
      return;
    case 'status':
      if (row.isParticipating) emit('toast', PARTICIPATING_STATUS_TEXT);
      else emit('toggleStatus', row.id);
      return;
    case 'priority':
      emit('cyclePriority', row.id);
      return;
    case 'reminder':
    case 'notes':
      emit('listField', { event, type: gesture.kind, taskId: row.id });
      return;
    case 'repeat':
      emit('repeatField', { event, task: row });
      return;
    case 'participants':
      if (!row.isParticipating) emit('participantField', { event, task: row });
      return;
    case 'completion':
      emit('completionField', { event, task: row });
      return;
    case 'addSubtask':
      emit('addSubtask', row.id);
      return;
  }
}

/** "{n}人参与" (the owner counts once others take part) or "添加参与人". */
export function participantText(row: Pick<BoardRow, 'participants' | 'completionTotal'>): string {
  const count = Math.max(row.participants.length + (row.participants.length > 0 ? 1 : 0), row.completionTotal > 1 ? row.completionTotal : 0);
  return count > 0 ? `${count}人参与` : '添加参与人';
}

export const EMPTY_BOARD_TEXT = '暂无任务，先通过对话创建一个 todo。';

export type ToolbarPopover = 'sort' | 'filter' | 'group' | 'fields';
