// The card stack of the reminder window: task reminders first, then collaboration notices; three
// cards show until the user expands the stack.
import type { CollaborationNotice } from './collaboration-notice';
import type { TaskReminderPayload } from './task-reminder';

export const COLLAPSED_CARD_COUNT = 3;
/** Where the first extra card lands below the top of the stack after expanding. */
export const EXPANDED_SCROLL_OFFSET_PX = 46;
/** How long a toggle's scrolling counts as in progress. */
export const STACK_SCROLLING_MS = 700;
export const COLLAPSE_TEXT = '收起额外提醒';

export type ReminderCard =
  | { cardId: string; type: 'task'; reminder: TaskReminderPayload }
  | { cardId: string; type: 'collaboration'; notice: CollaborationNotice };

export function reminderCards(reminders: readonly TaskReminderPayload[], notices: readonly CollaborationNotice[]): ReminderCard[] {
  return [
    ...reminders.map((reminder): ReminderCard => ({ cardId: `task:${reminder.id}`, type: 'task', reminder })),
    ...notices.map((notice): ReminderCard => ({ cardId: `collaboration:${notice.id}`, type: 'collaboration', notice })),
  ];
}

/**
 * The reminders on screen after a batch: the batch's new occurrences on top, then every earlier one
 * the user has not answered yet. A batch never takes a card away; an id already on screen or already
 * closed or snoozed here (the native side repeats its last batch to a page that reports ready) is
 * not shown again.
 */
export function mergeReminderBatch(
  current: readonly TaskReminderPayload[],
  batch: readonly TaskReminderPayload[],
  answered: ReadonlySet<string>,
): TaskReminderPayload[] {
  const onScreen = new Set(current.map((reminder) => reminder.id));
  const added: TaskReminderPayload[] = [];
  for (const reminder of batch) {
    if (onScreen.has(reminder.id) || answered.has(reminder.id)) continue;
    onScreen.add(reminder.id);
    added.push(reminder);
  }
  return [...added, ...current];
}

export function shownCards(cards: readonly ReminderCard[], expanded: boolean): readonly ReminderCard[] {
  return expanded ? cards : cards.slice(0, COLLAPSED_CARD_COUNT);
}

/** The toggle's text, or null when every card fits. */
export function overflowToggleText(cardCount: number, expanded: boolean): string | null {
  const hidden = cardCount - COLLAPSED_CARD_COUNT;
  if (hidden <= 0) return null;
  return expanded ? COLLAPSE_TEXT : `还有 ${hidden} 条任务提醒`;
}

/** The stack's scroll position that puts the first extra card 46 px below its top. */
export function expandedScrollTop(overflowCardTop: number): number {
  return Math.max(0, overflowCardTop - EXPANDED_SCROLL_OFFSET_PX);
}
