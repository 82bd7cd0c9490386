// The timeline drawn a part at a time. A day can hold hundreds of rows, and drawing them all
// before the first paint makes the window open slowly; the first frame shows the rows the window
// scrolls to (from the day's first filled part on), and the rest follows in steps after it.
import { firstFilledDayPart, type TimelineSection, type TimelineSectionKey } from './today-timeline';

/** Rows drawn around the anchor: `above` before its section's first row, `below` from it on. */
export interface RevealRange {
  above: number;
  below: number;
}

/** Enough rows to fill the tallest window the view appears in. */
export const FIRST_ROWS = 12;
export const STEP_ROWS = 40;

/** The section the window scrolls to: the first filled part of the day. */
export function revealAnchor(sections: readonly TimelineSection[]): TimelineSectionKey {
  return firstFilledDayPart(sections);
}

/** Where the anchor's first row lies among all rows, and how many rows there are. */
function rowPositions(sections: readonly TimelineSection[], anchor: TimelineSectionKey): { start: number; total: number } {
  let total = 0;
  let start = 0;
  for (const section of sections) {
    if (section.key === anchor) start = total;
    total += section.rows.length;
  }
  return { start, total };
}

/** The first frame's rows: FIRST_ROWS from the anchor on, taken from above when fewer follow it. */
export function firstRevealRange(sections: readonly TimelineSection[]): RevealRange {
  const { start, total } = rowPositions(sections, revealAnchor(sections));
  return { above: Math.max(0, FIRST_ROWS - (total - start)), below: FIRST_ROWS };
}

/** The sections holding only the rows of `range` (all of them when it is null); empty ones go. */
export function revealedSections(sections: TimelineSection[], range: RevealRange | null): TimelineSection[] {
  if (range === null) return sections;
  const { start } = rowPositions(sections, revealAnchor(sections));
  const from = Math.max(0, start - range.above);
  const to = start + range.below;
  const shown: TimelineSection[] = [];
  let position = 0;
  for (const section of sections) {
    const end = position + section.rows.length;
    const low = Math.max(from, position);
    const high = Math.min(to, end);
    if (high > low) shown.push(low === position && high === end ? section : { ...section, rows: section.rows.slice(low - position, high - position) });
    position = end;
  }
  return shown;
}

/** The range after one more step, or null once every row is drawn: first the rows below, then those above. */
export function nextRevealRange(sections: readonly TimelineSection[], range: RevealRange): RevealRange | null {
  const { start, total } = rowPositions(sections, revealAnchor(sections));
  if (start + range.below < total) return { ...range, below: range.below + STEP_ROWS };
  if (start - range.above > 0) return { ...range, above: range.above + STEP_ROWS };
  return null;
}
