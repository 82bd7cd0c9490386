// Where a dragged task or group lands, decided from what the pointer was over; and the names and
// targets of group creation and deletion.
import type { TaskGroup } from '../task-record';
import { isServiceId } from '../task-vocabulary';

export interface TaskMoveGesture {
  taskId: string;
  /** Present only when the task goes to another group (always in the kanban). */
  group?: string;
  beforeTaskId: string | null;
}

export interface DropPlace {
  /** The group section or column under the pointer. */
  group: string;
  /** The task under the pointer, or null over the group's empty space (its end). */
  hoveredTaskId: string | null;
  after: boolean;
}

/** A list drop; null when the task would stay where it is (nothing is sent, nothing shown). */
export function listDrop(
  draggedId: string,
  sourceGroup: string,
  place: DropPlace,
  groupTaskIds: readonly string[],
): TaskMoveGesture | null {
  const hovered = place.hoveredTaskId === null ? -1 : groupTaskIds.indexOf(place.hoveredTaskId);
  const index = hovered < 0 ? groupTaskIds.length : hovered + (place.after ? 1 : 0);
  let following = groupTaskIds[index] ?? null;
  if (following === draggedId) following = groupTaskIds[index + 1] ?? null;
  const sameGroup = place.group === sourceGroup;
  const ownIndex = groupTaskIds.indexOf(draggedId);
  if (sameGroup && ownIndex >= 0 && (index === ownIndex || index === ownIndex + 1)) return null;
  return sameGroup ? { taskId: draggedId, beforeTaskId: following } : { taskId: draggedId, group: place.group, beforeTaskId: following };
}

/** A kanban drop: it always names the column's group. */
export function kanbanDrop(draggedId: string, place: DropPlace, columnTaskIds: readonly string[]): TaskMoveGesture {
  const others = columnTaskIds.filter((id) => id !== draggedId);
  let following: string | null = null;
  if (place.hoveredTaskId !== null && place.hoveredTaskId !== draggedId) {
    const hovered = others.indexOf(place.hoveredTaskId);
    if (hovered >= 0) following = place.after ? (others[hovered + 1] ?? null) : others[hovered]!;
  } else if (place.hoveredTaskId === draggedId) {
    // Over itself: the card keeps its place before whatever followed it.
    const own = columnTaskIds.indexOf(draggedId);
    following = columnTaskIds[own + 1] ?? null;
  }
  return { taskId: draggedId, group: place.group, beforeTaskId: following };
}

/**
 * The board's own group order after dropping `moved` at `dropIndex` of the shown order (the
 * index of a hovered group, plus one in its lower half); null when the group stays in place.
 */
export function groupDropOrder(shown: readonly string[], moved: string, dropIndex: number): string[] | null {
  if (!shown.includes(moved)) return null;
  let following: string | null = shown[dropIndex] ?? null;
  if (following === moved) following = shown[dropIndex + 1] ?? null;
  const currentFollowing = shown[shown.indexOf(moved) + 1] ?? null;
  if (following === currentFollowing) return null;
  const without = shown.filter((name) => name !== moved);
  const at = following === null ? without.length : without.indexOf(following);
  return [...without.slice(0, at), moved, ...without.slice(at)];
}

export const NEW_GROUP_PREFIX = '新分组 ';

/**
 * The next "新分组 {n}": the counter becomes max(counter, shown groups) + 1 and then skips every
 * name already in use, so an old group of that name is never announced as new.
 */
export function nextGroupName(counter: number, shownCount: number, namesInUse: Iterable<string>): { name: string; counter: number } {
  const used = new Set(namesInUse);
  let next = Math.max(counter, shownCount) + 1;
  while (used.has(`${NEW_GROUP_PREFIX}${next}`)) next += 1;
  return { name: `${NEW_GROUP_PREFIX}${next}`, counter: next };
}

/**
 * Where the tasks of a deleted group go: the first other shown group that the service knows
 * ("协作任务" and "未分组" cannot take tasks); null when there is none.
 */
export function deletionTarget(shown: readonly string[], deleted: string, serviceGroups: readonly TaskGroup[]): string | null {
  const known = new Set(serviceGroups.filter((group) => isServiceId(group.id)).map((group) => group.name));
  return shown.find((name) => name !== deleted && known.has(name)) ?? null;
}
