// Where a menu or popover opens beside its trigger: below it when there is room, else above,
// kept inside its bounds (the drawer or the window) by a margin.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface FloatingRequest {
  anchor: Box;
  bounds: Box;
  width: number;
  /** The height it takes (or at most takes). */
  height: number;
  margin: number;
  gap: number;
  /** Room needed below the trigger to open there; the full height when absent. */
  roomBelow?: number;
  /** Line up the left edges ("start") or the right edges ("end") of trigger and menu. */
  align?: 'start' | 'end';
}

export interface FloatingPlacement {
  left: number;
  top: number;
  maxHeight: number;
  side: 'below' | 'above';
}

export function placeFloating(request: FloatingRequest): FloatingPlacement {
  const { anchor, bounds, width, height, margin, gap } = request;
  const minLeft = bounds.left + margin;
  const maxLeft = Math.max(minLeft, bounds.right - margin - width);
  const wantedLeft = request.align === 'end' ? anchor.right - width : anchor.left;
  const left = Math.min(Math.max(wantedLeft, minLeft), maxLeft);

  const spaceBelow = bounds.bottom - margin - (anchor.bottom + gap);
  const spaceAbove = anchor.top - gap - (bounds.top + margin);
  if (spaceBelow >= (request.roomBelow ?? height)) {
    return { left, top: anchor.bottom + gap, maxHeight: Math.max(0, Math.min(height, spaceBelow)), side: 'below' };
  }
  const maxHeight = Math.max(0, Math.min(height, spaceAbove));
  const top = Math.max(bounds.top + margin, anchor.top - gap - maxHeight);
  return { left, top, maxHeight, side: 'above' };
}

export function boxOf(rect: Pick<DOMRect, 'left' | 'top' | 'right' | 'bottom'>): Box {
  return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
}

export function windowBox(): Box {
  return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
}

/** The sizes and rules of each floating piece of the friends and participant views. */
export const FLOATING = {
  friendMenu: { width: 132, height: 116, margin: 8, gap: 6, align: 'end' },
  groupMenu: { width: 146, height: 78, margin: 8, gap: 6, align: 'end' },
  boardPicker: { width: 312, height: 420, margin: 12, gap: 8, roomBelow: 220 },
  draftPicker: { width: 314, height: 430, margin: 14, gap: 8, roomBelow: 220 },
  completion: { width: 312, height: 360, margin: 12, gap: 8, roomBelow: 180 },
} as const satisfies Record<string, Omit<FloatingRequest, 'anchor' | 'bounds'>>;
