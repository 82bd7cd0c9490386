import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { effectScope, nextTick, ref, shallowRef } from 'vue';
import { timelineDay } from '../test-support/timeline-day';
import { FIRST_ROWS, STEP_ROWS } from './timeline-reveal';
import type { TimelineSection } from './today-timeline';
import { useTimelineReveal } from './use-timeline-reveal';

const shown = (sections: readonly TimelineSection[]) => sections.map((section) => `${section.key}:${section.rows.length}`);

describe('the timeline drawn as the day arrives', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function reveal(first: TimelineSection[]) {
    const sections = shallowRef(first);
    const scope = effectScope();
    const { shownSections } = scope.run(() => useTimelineReveal({ sections, timeline: ref(null) }))!;
    return { sections, shownSections, stop: () => scope.stop() };
  }

  it('takes the first frame from the day as it is drawn, not from the empty day the panel started with', () => {
    // The panel is set up before the day's tasks arrive: rows above the morning would be drawn
    // out of sight if the first frame kept the empty day's range.
    const view = reveal(timelineDay({ previous: 0, crossDay: 0, dawn: 0, morning: 0, afternoon: 0, evening: 0 }));
    view.sections.value = timelineDay({ previous: 7, crossDay: 0, morning: 150 });
    expect(shown(view.shownSections.value)).toEqual([`morning:${FIRST_ROWS}`]);
    view.stop();
  });

  it('grows from the day shown once painted', async () => {
    const view = reveal(timelineDay({ previous: 0, crossDay: 0, morning: 0 }));
    view.sections.value = timelineDay({ previous: 7, crossDay: 0, morning: 150 });
    // One frame: the step queued after it runs, the next waits for the frame after.
    await vi.advanceTimersByTimeAsync(20);
    await nextTick();
    expect(shown(view.shownSections.value)).toEqual([`morning:${FIRST_ROWS + STEP_ROWS}`]);
    view.stop();
  });
});
