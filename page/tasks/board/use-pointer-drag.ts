// Dragging with the pointer: listeners are attached on a press and removed on release, cancel or
// when the view goes away; the press becomes a drag only after the pointer has moved 4 px.
import { onScopeDispose, ref } from 'vue';

export const DRAG_THRESHOLD_PX = 4;

// Presses on controls, editable text and subtask rows stay with them.
const NOT_A_DRAG_START = 'button, input, textarea, select, a, [role="button"], [contenteditable="true"], [contenteditable=""], [data-board-subtask]';

export function startsOnControl(target: EventTarget | null, boundary: Element | null): boolean {
  if (!(target instanceof Element)) return false;
  const control = target.closest(NOT_A_DRAG_START);
  return control !== null && (boundary === null || boundary.contains(control));
}

export interface PointerDragHandlers<T> {
  start: (payload: T) => void;
  move: (event: PointerEvent, payload: T) => void;
  drop: (event: PointerEvent, payload: T) => void;
  end: () => void;
}

export function usePointerDrag<T>(handlers: PointerDragHandlers<T>) {
  const dragging = ref(false);
  let payload: T | null = null;
  let origin = { x: 0, y: 0 };
  let attached = false;

  function detach(): void {
    if (!attached) return;
    attached = false;
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', onUp);
    window.removeEventListener('pointercancel', onCancel);
  }

  function finish(): void {
    detach();
    const wasDragging = dragging.value;
    dragging.value = false;
    payload = null;
    if (wasDragging) handlers.end();
  }

  function onMove(event: PointerEvent): void {
    if (payload === null) return;
    if (!dragging.value) {
      if (Math.hypot(event.clientX - origin.x, event.clientY - origin.y) < DRAG_THRESHOLD_PX) return;
      dragging.value = true;
      handlers.start(payload);
    }
    event.preventDefault();
    handlers.move(event, payload);
  }

  function onUp(event: PointerEvent): void {
    if (dragging.value && payload !== null) handlers.drop(event, payload);
    finish();
  }

  function onCancel(): void {
    finish();
  }

  /** A press on the element that may become a drag; `boundary` is the dragged element. */
  function press(event: PointerEvent, value: T, boundary: Element | null = null): void {
    if (event.button !== 0 || startsOnControl(event.target, boundary)) return;
    finish();
    payload = value;
    origin = { x: event.clientX, y: event.clientY };
    attached = true;
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
  }

  onScopeDispose(finish);
  return { dragging, press, cancel: finish };
}

/** The group and task under a point, from the view's data attributes; null outside any group. */
export function dropPlaceAt(x: number, y: number): { group: string; hoveredTaskId: string | null; after: boolean } | null {
  const element = document.elementFromPoint(x, y);
  const groupElement = element?.closest<HTMLElement>('[data-board-group]');
  if (!element || !groupElement) return null;
  const taskElement = element.closest<HTMLElement>('[data-board-task-id]');
  if (!taskElement || !groupElement.contains(taskElement)) {
    return { group: groupElement.dataset.boardGroup ?? '', hoveredTaskId: null, after: false };
  }
  const rect = taskElement.getBoundingClientRect();
  return { group: groupElement.dataset.boardGroup ?? '', hoveredTaskId: taskElement.dataset.boardTaskId ?? null, after: y > rect.top + rect.height / 2 };
}
