import { describe, expect, it } from 'vitest';
import { FIRST_ROWS, STEP_ROWS, firstRevealRange, nextRevealRange, revealedSections, type RevealRange } from './timeline-reveal';
import { timelineDay as day } from '../test-support/timeline-day';
import type { TimelineSection } from './today-timeline';

const shownKeys = (sections: TimelineSection[], range: RevealRange | null) =>
  revealedSections(sections, range).map((section) => `${section.key}:${section.rows.length}`);

/** Every range from the first frame's to the whole day. */
function allSteps(sections: TimelineSection[]): Array<RevealRange | null> {
  const steps: Array<RevealRange | null> = [firstRevealRange(sections)];
  for (let guard = 0; guard < 100 && steps.at(-1) !== null; guard += 1) steps.push(nextRevealRange(sections, steps.at(-1)!));
  return steps;
}

describe('the timeline drawn a part at a time', () => {
  it.each([
    // A long carried-over list above a long morning: the first frame starts at the morning.
    [{ previous: 200, crossDay: 0, morning: 150 }, [`morning:${FIRST_ROWS}`]],
    // Few rows after the anchor: the first frame takes the rest from above, so the window is full.
    [{ previous: 200, crossDay: 0, dawn: 0, morning: 0, afternoon: 0, evening: 3 }, ['previous:5', 'crossDay:1', 'dawn:1', 'morning:1', 'afternoon:1', 'evening:3']],
    // A short day is drawn whole at once.
    [{ previous: 0, crossDay: 0, morning: 2, evening: 1 }, ['previous:1', 'crossDay:1', 'morning:2', 'evening:1']],
  ])('the first frame of %j shows %j', (counts, expected) => {
    const sections = day(counts);
    expect(shownKeys(sections, firstRevealRange(sections))).toEqual(expected);
  });

  it('grows downwards first, then upwards, until every row is drawn, in steps of bounded size', () => {
    const sections = day({ previous: 170, crossDay: 0, morning: 60, afternoon: 100, evening: 10 });
    const steps = allSteps(sections);
    expect(steps.at(-1)).toBeNull();
    const sizes = steps.map((range) => revealedSections(sections, range).reduce((sum, section) => sum + section.rows.length, 0));
    expect(sizes[0]).toBe(FIRST_ROWS);
    expect(sizes.at(-1)).toBe(341);
    for (let index = 1; index < sizes.length; index += 1) {
      expect(sizes[index]! - sizes[index - 1]!).toBeGreaterThanOrEqual(0);
      expect(sizes[index]! - sizes[index - 1]!).toBeLessThanOrEqual(STEP_ROWS);
    }
    // Nothing above the morning is drawn before everything below it is.
    const firstWithPrevious = steps.findIndex((range) => revealedSections(sections, range).some((section) => section.key === 'previous'));
    expect(revealedSections(sections, steps[firstWithPrevious - 1]!).at(-1)).toMatchObject({ key: 'evening', rows: { length: 10 } });
  });

  it('keeps whole sections and their rows as they are, so unchanged rows are not drawn again', () => {
    const sections = day({ previous: 0, crossDay: 0, morning: 3, afternoon: 30 });
    const shown = revealedSections(sections, { above: 1, below: 10 });
    expect(shown.map((section) => section.key)).toEqual(['crossDay', 'morning', 'afternoon']);
    expect(shown[1]).toBe(sections[2]);
    expect(shown[2]!.rows[0]).toBe(sections[3]!.rows[0]);
    expect(revealedSections(sections, null)).toBe(sections);
  });
});
