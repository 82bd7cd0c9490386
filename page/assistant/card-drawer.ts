// When the task card drawer shows, and how it opens and folds by itself as drafts come and go.

/** How long the drawer shows that the assistant has just adjusted its cards. */
export const UPDATED_MARK_MS = 900;

export interface CardDrawerFacts {
  cardsPanel: boolean;
  drawerCollapsed: boolean;
  autoHidden: boolean;
  draftCount: number;
  updating: boolean;
}

/** The drawer shows on the cards panel, unfolded, while it has drafts, updates, or was never hidden by itself. */
export function cardDrawerShown(facts: CardDrawerFacts): boolean {
  if (!facts.cardsPanel || facts.drawerCollapsed) return false;
  return facts.draftCount > 0 || facts.updating || !facts.autoHidden;
}

export type CardDrawerChange = 'open' | 'auto-hide' | null;

/**
 * What the drawer does when the number of drafts or the updating state changes: more drafts open
 * it on the cards panel; no draft left and no update running folds it, once until it opens again.
 */
export function cardDrawerChange(
  before: { draftCount: number },
  after: { draftCount: number; updating: boolean },
  autoHidden: boolean,
): CardDrawerChange {
  if (after.draftCount > before.draftCount) return 'open';
  if (after.draftCount === 0 && !after.updating && !autoHidden) return 'auto-hide';
  return null;
}
