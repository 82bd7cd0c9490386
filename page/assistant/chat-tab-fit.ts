// Which chat tabs the tab bar shows: as many 154 px tabs (8 px apart) as fit beside the 34 px
// "..." button, at least one, in a window of consecutive tabs that ends at the active tab.

export const TAB_WIDTH = 154;
export const TAB_GAP = 8;
export const MORE_BUTTON_WIDTH = 34;

export function fittingTabCount(barWidth: number): number {
  const room = barWidth - MORE_BUTTON_WIDTH + TAB_GAP;
  return Math.max(1, Math.floor(room / (TAB_WIDTH + TAB_GAP)));
}

/** The indexes of the shown tabs and of the hidden ones. */
export function tabWindow(count: number, activeIndex: number, barWidth: number): { shown: number[]; hidden: number[] } {
  const fit = Math.min(count, fittingTabCount(barWidth));
  const start = activeIndex < fit ? 0 : activeIndex - fit + 1;
  const shown = Array.from({ length: fit }, (_, offset) => start + offset);
  const hidden = Array.from({ length: count }, (_, index) => index).filter((index) => index < start || index >= start + fit);
  return { shown, hidden };
}
