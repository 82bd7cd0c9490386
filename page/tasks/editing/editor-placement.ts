// Where the editors open: inline editors under their cell, the context menu at the pointer, the
// repeat picker and drop-down lists on whichever side of their trigger has room, and the
// date-and-time picker under (or over) its trigger.
import { placePopover } from '../board/popover-placement';
import type { InlineFieldType } from '../board/board-gestures';

export interface Viewport {
  width: number;
  height: number;
}

export interface TriggerRect {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export const INLINE_EDITOR_SIZES: Record<InlineFieldType, { width: number; height: number }> = {
  time: { width: 324, height: 470 },
  notes: { width: 286, height: 190 },
  reminder: { width: 156, height: 290 },
  status: { width: 156, height: 240 },
  priority: { width: 156, height: 240 },
};

/** An inline editor: under its cell, kept 14 px inside the window. */
export function placeInlineEditor(type: InlineFieldType, trigger: TriggerRect, viewport: Viewport) {
  const size = INLINE_EDITOR_SIZES[type];
  return { ...placePopover(trigger, size, viewport), ...size };
}

const MENU_EDGE = 10;
export const CONTEXT_MENU_SIZE = { width: 132, height: 118 };

/** The context menu at the pointer, kept 10 px from the window's edges. */
export function placeContextMenu(pointer: { x: number; y: number }, viewport: Viewport): { left: number; top: number } {
  const clamp = (value: number, max: number) => Math.max(MENU_EDGE, Math.min(value, max));
  return {
    left: clamp(pointer.x, viewport.width - CONTEXT_MENU_SIZE.width - MENU_EDGE),
    top: clamp(pointer.y, viewport.height - CONTEXT_MENU_SIZE.height - MENU_EDGE),
  };
}

const FLIP_MARGIN = 14;
const FLIP_ASSUMED_HEIGHT = 236;
const FLIP_MIN_HEIGHT = 120;
export const REPEAT_PICKER_WIDTH = 286;
export const REPEAT_PICKER_GAP = 8;
export const LIST_GAP = 7;
const LIST_MIN_WIDTH = 180;

export interface FlipPlacement {
  left: number;
  width: number;
  maxHeight: number;
  /** Set when the panel opens below the trigger. */
  top?: number;
  /** Set when it opens above: its distance from the window's bottom edge. */
  bottom?: number;
}

/**
 * Below the trigger when 236 px fit there or there is at least as much room below as above,
 * else above; its height is limited to the room on its side (at least 120 px).
 */
export function placeFlipping(trigger: TriggerRect, viewport: Viewport, kind: 'repeat' | 'list'): FlipPlacement {
  const gap = kind === 'repeat' ? REPEAT_PICKER_GAP : LIST_GAP;
  const width = kind === 'repeat' ? REPEAT_PICKER_WIDTH : Math.max(LIST_MIN_WIDTH, trigger.width);
  const roomBelow = viewport.height - FLIP_MARGIN - (trigger.bottom + gap);
  const roomAbove = trigger.top - gap - FLIP_MARGIN;
  const below = roomBelow >= FLIP_ASSUMED_HEIGHT || roomBelow >= roomAbove;
  const left = Math.max(FLIP_MARGIN, Math.min(trigger.left, viewport.width - width - FLIP_MARGIN));
  const maxHeight = Math.max(FLIP_MIN_HEIGHT, below ? roomBelow : roomAbove);
  return below
    ? { left, width, maxHeight, top: trigger.bottom + gap }
    : { left, width, maxHeight, bottom: viewport.height - trigger.top + gap };
}

export const TIME_PICKER_WIDTH = 288;
const TIME_PICKER_UNKNOWN_HEIGHT = 370;
const TIME_PICKER_GAP = 8;
const TIME_PICKER_MARGIN = 14;

/** The date-and-time picker: 8 px under the trigger unless only the room above fits it. */
export function placeTimePicker(
  trigger: TriggerRect,
  viewport: Viewport,
  measuredHeight?: number | null,
): { left: number; top: number; width: number; height: number } {
  const height = Math.max(
    FLIP_MIN_HEIGHT,
    Math.min(measuredHeight && measuredHeight > 0 ? measuredHeight : TIME_PICKER_UNKNOWN_HEIGHT, viewport.height - 2 * TIME_PICKER_MARGIN),
  );
  const fitsBelow = trigger.bottom + TIME_PICKER_GAP + height <= viewport.height - TIME_PICKER_MARGIN;
  const fitsAbove = trigger.top - TIME_PICKER_GAP - height >= TIME_PICKER_MARGIN;
  const wanted = !fitsBelow && fitsAbove ? trigger.top - TIME_PICKER_GAP - height : trigger.bottom + TIME_PICKER_GAP;
  const clamp = (value: number, max: number) => Math.max(TIME_PICKER_MARGIN, Math.min(value, max));
  return {
    left: clamp(trigger.left, viewport.width - TIME_PICKER_WIDTH - TIME_PICKER_MARGIN),
    top: clamp(wanted, viewport.height - height - TIME_PICKER_MARGIN),
    width: TIME_PICKER_WIDTH,
    height,
  };
}
