// Reordering a task's subtasks with the pointer, in the list and on kanban cards. A press on a
// subtask row (not on its check box, name box, a button or a link) is watched; after 4 px it is a
// drag, and the release over another row of the same task moves the subtask there. Rows mark
// themselves with data-subtask-task (the task id) and data-subtask-index.
import { onScopeDispose } from 'vue';

export const SUBTASK_DRAG_THRESHOLD_PX = 4;
export const SUBTASK_DRAGGING_TEXT = '正在拖动子任务';

const NOT_A_DRAG_START = 'input, textarea, select, button, a, [role="button"], [contenteditable="true"], [contenteditable=""]';

export interface SubtaskPlace {
  taskId: string;
  index: number;
}

/** The row's place, read from its marks; null for anything else. */
export function subtaskPlaceOf(element: Element | null): SubtaskPlace | null {
  const row = element?.closest<HTMLElement>('[data-subtask-task]');
  if (!row) return null;
  const index = Number(row.dataset.subtaskIndex);
  return row.dataset.subtaskTask && Number.isInteger(index) ? { taskId: row.dataset.subtaskTask, index } : null;
}

/** The index to move to: only a row of the same task counts, and only another place. */
export function subtaskDropIndex(origin: SubtaskPlace, hovered: SubtaskPlace | null): number | null {
  if (!hovered || hovered.taskId !== origin.taskId || hovered.index === origin.index) return null;
  return hovered.index;
}

export function useSubtaskDrag(handlers: { started: () => void; moved: (taskId: string, from: number, to: number) => void }) {
  let origin: SubtaskPlace | null = null;
  let start = { x: 0, y: 0 };
  let dragging = false;

  function detach(): void {
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', onUp);
    window.removeEventListener('pointercancel', finish);
  }

  function finish(): void {
    detach();
    origin = null;
    dragging = false;
  }

  function onMove(event: PointerEvent): void {
    if (!origin) return;
    if (!dragging) {
      if (Math.hypot(event.clientX - start.x, event.clientY - start.y) < SUBTASK_DRAG_THRESHOLD_PX) return;
      dragging = true;
      handlers.started();
    }
    event.preventDefault();
  }

  function onUp(event: PointerEvent): void {
    const from = origin;
    const wasDragging = dragging;
    finish();
    if (!from || !wasDragging) return;
    const to = subtaskDropIndex(from, subtaskPlaceOf(document.elementFromPoint(event.clientX, event.clientY)));
    if (to !== null) handlers.moved(from.taskId, from.index, to);
  }

  /** A press anywhere in the view: only a subtask row's own surface starts watching. */
  function press(event: PointerEvent): void {
    if (event.button !== 0) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target || target.closest(NOT_A_DRAG_START)) return;
    const place = subtaskPlaceOf(target);
    if (!place) return;
    finish();
    origin = place;
    start = { x: event.clientX, y: event.clientY };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', finish);
  }

  onScopeDispose(finish);
  return { press, cancel: finish };
}
