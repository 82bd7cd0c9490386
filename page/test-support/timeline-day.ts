import type { TimelineEntry, TimelineSection, TimelineSectionKey } from '../tasks/today-timeline';

const LABELS: Record<TimelineSectionKey, string> = {
  previous: '之前',
  crossDay: '跨天',
  dawn: '凌晨',
  morning: '上午',
  afternoon: '下午',
  evening: '晚上',
};

/** A day with `counts` task rows per section (0: one empty slot); sections not named are left out. */
export function timelineDay(counts: Partial<Record<TimelineSectionKey, number>>): TimelineSection[] {
  return (Object.keys(LABELS) as TimelineSectionKey[])
    .filter((key) => counts[key] !== undefined)
    .map((key) => ({
      key,
      label: LABELS[key],
      rows:
        counts[key] === 0
          ? [{ kind: 'slot' as const }]
          : Array.from({ length: counts[key]! }, (_, index) => ({ kind: 'task', task: { key: `${key}-${index}` } }) as unknown as TimelineEntry),
    })) as TimelineSection[];
}
