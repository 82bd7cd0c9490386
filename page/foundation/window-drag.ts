// Moving a frameless window by pressing on its empty areas. An element marked with the
// "window-drag" directive is a drag boundary; presses on controls inside it stay with the control.
import type { Directive } from 'vue';
import { startWindowDragging } from './native-bridge';

export const DRAG_BOUNDARY_ATTRIBUTE = 'data-window-drag-boundary';
const HANDLER_PROPERTY = '__quorvelWindowDragHandler__';

const NO_DRAG_SELECTOR = [
  'button',
  'input',
  'textarea',
  'select',
  'option',
  'a',
  'label',
  '[role="button"]',
  '[role="dialog"]',
  '[role="listbox"]',
  '[role="menu"]',
  '[contenteditable="true"]',
  '[draggable="true"]',
  '[data-window-no-drag="true"]',
  '.custom-repeat-backdrop',
  '.detail-select-floating-menu',
  '.overflow-popover',
  '.task-detail-backdrop',
  '.window-no-drag',
].join(', ');

type DragBoundary = HTMLElement & { [HANDLER_PROPERTY]?: (event: MouseEvent) => void };

/** True when the press landed on something the user means to operate rather than move. */
export function isNoDragTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest(NO_DRAG_SELECTOR) !== null;
}

/** A press that may move the window: the primary button, not cancelled, not on a control. */
export function canBeginWindowDrag(event: MouseEvent): boolean {
  return event.button === 0 && !event.defaultPrevented && !isNoDragTarget(event.target);
}

/** Starts moving the window for `event` when the rules allow; `before` runs just ahead of it. */
export async function beginWindowDrag(event: MouseEvent, before?: () => void | Promise<void>): Promise<boolean> {
  if (!canBeginWindowDrag(event)) return false;
  await before?.();
  await startWindowDragging();
  return true;
}

function nearestBoundary(target: EventTarget | null): Element | null {
  return target instanceof Element ? target.closest(`[${DRAG_BOUNDARY_ATTRIBUTE}="true"]`) : null;
}

export const windowDragDirective: Directive<HTMLElement> = {
  mounted(element, binding) {
    const boundary = element as DragBoundary;
    const onlySelf = binding.modifiers.self === true;
    const handler = (event: MouseEvent) => {
      if (onlySelf && event.target !== boundary) return;
      // A nested boundary handles its own presses, so one press starts at most one drag.
      if (nearestBoundary(event.target) !== boundary) return;
      void beginWindowDrag(event);
    };
    boundary.setAttribute(DRAG_BOUNDARY_ATTRIBUTE, 'true');
    boundary[HANDLER_PROPERTY] = handler;
    boundary.addEventListener('mousedown', handler);
  },
  unmounted(element) {
    const boundary = element as DragBoundary;
    const handler = boundary[HANDLER_PROPERTY];
    if (handler) boundary.removeEventListener('mousedown', handler);
    delete boundary[HANDLER_PROPERTY];
    boundary.removeAttribute(DRAG_BOUNDARY_ATTRIBUTE);
  },
};
