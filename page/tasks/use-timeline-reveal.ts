// Draws the timeline a part at a time after the first paint (see timeline-reveal), keeping what the
// user sees in place while rows are added above it.
import { computed, nextTick, onScopeDispose, shallowRef, type Ref } from 'vue';
import { afterNextPaint } from '../foundation/after-paint';
import { firstRevealRange, nextRevealRange, revealAnchor, revealedSections, type RevealRange } from './timeline-reveal';
import type { TimelineSection } from './today-timeline';

export interface TimelineRevealOptions {
  sections: Readonly<Ref<TimelineSection[]>>;
  /** The scrolling timeline element. */
  timeline: Readonly<Ref<HTMLElement | null>>;
}

const FIRST = 'first';

export function useTimelineReveal(options: TimelineRevealOptions) {
  // FIRST until the first step: the first frame's rows follow the day as it is when drawn (the
  // day's tasks often arrive after this panel is set up). Null once every row is drawn; from then
  // on every change draws the whole day.
  const range = shallowRef<RevealRange | typeof FIRST | null>(FIRST);
  const currentRange = (): RevealRange | null => (range.value === FIRST ? firstRevealRange(options.sections.value) : range.value);
  const shownSections = computed(() => revealedSections(options.sections.value, currentRange()));
  let cancel: () => void = () => {};
  let stopped = false;

  function anchorElement(): HTMLElement | null {
    return options.timeline.value?.querySelector<HTMLElement>(`[data-section="${revealAnchor(options.sections.value)}"]`) ?? null;
  }

  async function step(): Promise<void> {
    const current = currentRange();
    if (current === null || stopped) return;
    const next = nextRevealRange(options.sections.value, current);
    const growsAbove = next === null || next.above > current.above;
    // Rows added above would push the rows in view down: the anchor keeps its place on screen.
    const timeline = options.timeline.value;
    const anchor = growsAbove ? anchorElement() : null;
    const offset = timeline && anchor ? anchor.offsetTop - timeline.scrollTop : null;
    range.value = next;
    await nextTick();
    if (stopped) return;
    if (timeline && anchor?.isConnected && offset !== null) timeline.scrollTop = anchor.offsetTop - offset;
    if (next !== null) cancel = afterNextPaint(() => void step());
  }

  /** Draws every row at once, for a gesture that needs rows not yet drawn. */
  async function revealAll(): Promise<void> {
    cancel();
    if (range.value === null) return;
    const timeline = options.timeline.value;
    const anchor = anchorElement();
    const offset = timeline && anchor ? anchor.offsetTop - timeline.scrollTop : null;
    range.value = null;
    await nextTick();
    if (timeline && anchor?.isConnected && offset !== null) timeline.scrollTop = anchor.offsetTop - offset;
  }

  cancel = afterNextPaint(() => void step());
  onScopeDispose(() => {
    stopped = true;
    cancel();
  });

  return { shownSections, revealAll };
}
