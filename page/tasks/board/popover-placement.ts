// Where a popover anchored to a toolbar button goes: under the button, kept inside the window.
export const POPOVER_MARGIN = 14;
export const POPOVER_GAP = 8;
export const DEFAULT_POPOVER_HEIGHT = 320;

export const POPOVER_SIZES = {
  sort: { width: 292 },
  group: { width: 292 },
  fields: { width: 292 },
  filter: { width: 390 },
  more: { width: 260, height: 300 },
} as const;

export interface AnchorRect {
  left: number;
  bottom: number;
}

/** Left at the trigger's left edge, top 8 px below it, both clamped 14 px inside the window. */
export function placePopover(
  anchor: AnchorRect,
  size: { width: number; height?: number },
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const height = size.height ?? DEFAULT_POPOVER_HEIGHT;
  const clamp = (value: number, max: number) => Math.max(POPOVER_MARGIN, Math.min(value, max));
  return {
    left: clamp(anchor.left, viewport.width - size.width - POPOVER_MARGIN),
    top: clamp(anchor.bottom + POPOVER_GAP, viewport.height - height - POPOVER_MARGIN),
  };
}
