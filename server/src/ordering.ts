/** Sort keys of a manually ordered list: a moved item takes a key between its new neighbours. */
export const ORDER_STEP = 1024;
// Below this gap repeated halving loses precision, so the whole list is renumbered instead.
const MIN_GAP = 1e-6;

export interface Ordered {
  id: string;
  sort_order: number;
}

export interface Placement {
  sortOrder: number;
  /** New keys for the other items when the list had to be renumbered. */
  renumbered: Map<string, number> | null;
}

/** Places an item at `index` of `others` (the list without the item, in order). */
export function placeAt(others: Ordered[], index: number): Placement {
  const before = others[index - 1]?.sort_order;
  const after = others[index]?.sort_order;
  if (before === undefined && after === undefined) return { sortOrder: 0, renumbered: null };
  if (before === undefined) return { sortOrder: after! - ORDER_STEP, renumbered: null };
  if (after === undefined) return { sortOrder: before + ORDER_STEP, renumbered: null };
  if (after - before > MIN_GAP) return { sortOrder: (before + after) / 2, renumbered: null };
  const renumbered = new Map<string, number>();
  others.forEach((item, position) => renumbered.set(item.id, (position < index ? position : position + 1) * ORDER_STEP));
  return { sortOrder: index * ORDER_STEP, renumbered };
}

/**
 * Where a moved item goes: right after `previousId` when given, else right before `nextId`;
 * null when neither is given. Unknown neighbours answer -1.
 */
export function targetIndex(others: Ordered[], previousId: string | null, nextId: string | null): number | null {
  if (previousId) {
    const index = others.findIndex((item) => item.id === previousId);
    return index < 0 ? -1 : index + 1;
  }
  if (nextId) return others.findIndex((item) => item.id === nextId);
  return null;
}
