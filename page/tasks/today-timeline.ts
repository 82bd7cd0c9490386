// The timeline of the selected day: which tasks show, in which section and order, where empty
// slots go, the day's figures and the candidates for the next step.
import { zonedHour } from './today-calendar';
import { isCrossDay, liesOnDay, sameSubtasks, type TodaySubtask, type TodayTask } from './today-task';

export type TimelineSectionKey = 'previous' | 'crossDay' | 'dawn' | 'morning' | 'afternoon' | 'evening';

export const TIMELINE_SECTIONS: ReadonlyArray<{ key: TimelineSectionKey; label: string }> = [
  { key: 'previous', label: '之前' },
  { key: 'crossDay', label: '跨天' },
  { key: 'dawn', label: '凌晨' },
  { key: 'morning', label: '上午' },
  { key: 'afternoon', label: '下午' },
  { key: 'evening', label: '晚上' },
];

export const DAY_PART_SECTIONS: readonly TimelineSectionKey[] = ['dawn', 'morning', 'afternoon', 'evening'];
const MIN_DAY_PART_ROWS = 4;
const PRIORITY_RANK = { high: 0, medium: 1, low: 2 } as const;

export interface TimelineEntry {
  kind: 'task';
  task: TodayTask;
  /** Seconds, or null when the task has no time at all. */
  anchor: number | null;
  active: boolean;
  overdue: boolean;
  section: TimelineSectionKey;
  /** "HH:mm" in the computer's zone; "" when the time repeats the previous task's or there is none. */
  timeText: string;
  subtasks: TodaySubtask[];
  /** The position in the stored list, the last tie-breaker. */
  order: number;
}

export interface TimelineSlot {
  kind: 'slot';
  section: TimelineSectionKey;
}

export interface TimelineSection {
  key: TimelineSectionKey;
  label: string;
  rows: Array<TimelineEntry | TimelineSlot>;
}

export interface DayFigures {
  total: number;
  done: number;
  open: number;
  /** 0..100. */
  progress: number;
  /** The ring's filled angle in degrees. */
  angle: number;
}

const ms = (seconds: number | null) => (seconds === null ? null : seconds * 1000);
const pad = (value: number) => String(value).padStart(2, '0');

export function clockText(seconds: number): string {
  const date = new Date(seconds * 1000);
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

function crossDay(task: TodayTask, dayStart: number): boolean {
  return isCrossDay(ms(task.startAt), ms(task.dueAt), dayStart);
}

function carriedOver(task: TodayTask, dayStart: number): boolean {
  const due = ms(task.dueAt);
  return !task.completed && due !== null && due < dayStart && !crossDay(task, dayStart);
}

/** Whether a today task shows on the day starting at `dayStart` (milliseconds). */
export function isShownOnDay(task: TodayTask, dayStart: number): boolean {
  if (task.deletedAt !== null) return false;
  return liesOnDay(ms(task.startAt), dayStart) || crossDay(task, dayStart) || carriedOver(task, dayStart);
}

export function anchorOf(task: TodayTask): number | null {
  return task.startAt ?? task.dueAt ?? task.reminder?.triggerAt ?? null;
}

function sectionOf(task: TodayTask, anchor: number | null, dayStart: number): TimelineSectionKey {
  if (crossDay(task, dayStart)) return 'crossDay';
  if (carriedOver(task, dayStart)) return 'previous';
  if (anchor === null) return 'morning';
  const hour = zonedHour(anchor * 1000);
  if (hour < 6) return 'dawn';
  if (hour < 12) return 'morning';
  if (hour < 18) return 'afternoon';
  return 'evening';
}

function entryOf(task: TodayTask, order: number, dayStart: number, nowMs: number): TimelineEntry {
  const anchor = anchorOf(task);
  const start = ms(task.startAt);
  const due = ms(task.dueAt);
  return {
    kind: 'task',
    task,
    anchor,
    active: !task.completed && start !== null && due !== null && nowMs >= start && nowMs <= due,
    overdue: !task.completed && due !== null && nowMs > due,
    section: sectionOf(task, anchor, dayStart),
    timeText: anchor === null ? '' : clockText(anchor),
    subtasks: task.completed ? task.subtasks.map((subtask) => ({ ...subtask, completed: true })) : task.subtasks,
    order,
  };
}

const sectionRank = (key: TimelineSectionKey) => TIMELINE_SECTIONS.findIndex((section) => section.key === key);

function compareEntries(a: TimelineEntry, b: TimelineEntry): number {
  return (
    sectionRank(a.section) - sectionRank(b.section) ||
    (a.anchor ?? Infinity) - (b.anchor ?? Infinity) ||
    PRIORITY_RANK[a.task.priority] - PRIORITY_RANK[b.task.priority] ||
    a.order - b.order
  );
}

/** The shown tasks of the day as ordered entries. */
export function timelineEntries(tasks: readonly TodayTask[], dayStart: number, nowMs: number): TimelineEntry[] {
  const entries: TimelineEntry[] = [];
  tasks.forEach((task, order) => {
    if (isShownOnDay(task, dayStart)) entries.push(entryOf(task, order, dayStart, nowMs));
  });
  return entries.sort(compareEntries);
}

/** Sections with their rows: "之前" and "跨天" always, day parts as needed to show at least four rows. */
export function timelineSections(entries: readonly TimelineEntry[]): TimelineSection[] {
  const sections = TIMELINE_SECTIONS.map(({ key, label }) => {
    let previousAnchor: number | null | undefined;
    const rows = entries
      .filter((entry) => entry.section === key)
      .map((entry) => {
        const showTime = entry.anchor !== null && entry.anchor !== previousAnchor;
        previousAnchor = entry.anchor;
        return showTime ? entry : { ...entry, timeText: '' };
      });
    return { key, label, rows: rows as Array<TimelineEntry | TimelineSlot> };
  });
  let dayPartRows = sections.filter((section) => DAY_PART_SECTIONS.includes(section.key)).reduce((sum, section) => sum + section.rows.length, 0);
  for (const section of sections) {
    if (section.rows.length > 0) continue;
    if (section.key === 'previous' || section.key === 'crossDay') {
      section.rows.push({ kind: 'slot', section: section.key });
    } else if (dayPartRows < MIN_DAY_PART_ROWS) {
      section.rows.push({ kind: 'slot', section: section.key });
      dayPartRows += 1;
    }
  }
  return sections.filter((section) => section.rows.length > 0);
}

function sameEntry(a: TimelineEntry, b: TimelineEntry): boolean {
  return (
    a.task === b.task &&
    a.anchor === b.anchor &&
    a.active === b.active &&
    a.overdue === b.overdue &&
    a.section === b.section &&
    a.timeText === b.timeText &&
    a.order === b.order &&
    sameSubtasks(a.subtasks, b.subtasks)
  );
}

/**
 * The sections with every task row that says what it said before taken from `previous`, so a
 * change of one task redraws one card and not the whole day.
 */
export function keepUnchangedRows(next: TimelineSection[], previous: readonly TimelineSection[] | undefined): TimelineSection[] {
  if (!previous) return next;
  const before = new Map<string, TimelineEntry>();
  for (const section of previous) for (const row of section.rows) if (row.kind === 'task') before.set(row.task.key, row);
  for (const section of next) {
    section.rows = section.rows.map((row) => {
      if (row.kind !== 'task') return row;
      const old = before.get(row.task.key);
      return old && sameEntry(old, row) ? old : row;
    });
  }
  return next;
}

/** The figures count only the four day-part sections. */
export function dayFigures(entries: readonly TimelineEntry[]): DayFigures {
  const counted = entries.filter((entry) => DAY_PART_SECTIONS.includes(entry.section));
  const total = counted.length;
  const done = counted.filter((entry) => entry.task.completed).length;
  const progress = total === 0 ? 100 : Math.round((done / total) * 100);
  return { total, done, open: Math.max(0, total - done), progress, angle: progress * 3.6 };
}

/** Open shown tasks, most pressing first: active, nearest to now, overdue, priority, earliest. */
export function nextStepCandidates(entries: readonly TimelineEntry[], nowMs: number): TimelineEntry[] {
  const nowSeconds = nowMs / 1000;
  const distance = (entry: TimelineEntry) => (entry.anchor === null ? 0 : Math.abs(entry.anchor - nowSeconds));
  return entries
    .filter((entry) => !entry.task.completed)
    .sort(
      (a, b) =>
        Number(b.active) - Number(a.active) ||
        distance(a) - distance(b) ||
        Number(b.overdue) - Number(a.overdue) ||
        PRIORITY_RANK[a.task.priority] - PRIORITY_RANK[b.task.priority] ||
        (a.anchor ?? Infinity) - (b.anchor ?? Infinity),
    );
}

/** The first non-empty day-part section, where the timeline scrolls to ("dawn" by default). */
export function firstFilledDayPart(sections: readonly TimelineSection[]): TimelineSectionKey {
  const filled = sections.find((section) => DAY_PART_SECTIONS.includes(section.key) && section.rows.some((row) => row.kind === 'task'));
  return filled?.key ?? 'dawn';
}
