// Times as the board sorts, filters and groups them: whole minutes from today's local midnight.
import { toSeconds } from '../time-helpers';

export type DateField = 'start' | 'due' | 'created' | 'updated' | 'completed';

export interface DatedTask {
  startAt?: number | null;
  dueAt?: number | null;
  createdAt?: number | null;
  updatedAt?: number | null;
  completedAt?: number | null;
  completed: boolean;
}

export const MINUTES_PER_DAY = 1440;

function localMidnightSeconds(now: Date): number {
  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  return midnight.getTime() / 1000;
}

function fieldTime(task: DatedTask, field: DateField): unknown {
  switch (field) {
    case 'start':
      return task.startAt;
    case 'due':
      return task.dueAt;
    case 'created':
      return task.createdAt;
    case 'updated':
      return task.updatedAt;
    case 'completed':
      // An open task has no completion time to sort or filter by, whatever it carries.
      if (!task.completed) return null;
      return toSeconds(task.completedAt) ?? toSeconds(task.dueAt) ?? toSeconds(task.startAt);
  }
}

/**
 * Whole minutes from today's local midnight to the field's time, rounded down (so 23:59:30
 * yesterday is minute -1, yesterday); null when the time is missing or not positive.
 */
export function dateKey(task: DatedTask, field: DateField | 'manual', now: Date = new Date()): number | null {
  if (field === 'manual') return null;
  const seconds = toSeconds(fieldTime(task, field));
  if (seconds === null) return null;
  return Math.floor((seconds - localMidnightSeconds(now)) / 60);
}

export type StartBucket = '已开始' | '今天' | '明天' | '未来7天' | '以后' | '未安排';
export type DueBucket = '已逾期' | '今天' | '明天' | '未来7天' | '以后' | '未安排';

export const START_BUCKETS: readonly StartBucket[] = ['已开始', '今天', '明天', '未来7天', '以后', '未安排'];
export const DUE_BUCKETS: readonly DueBucket[] = ['已逾期', '今天', '明天', '未来7天', '以后', '未安排'];

/** The time bucket of a date key, for grouping by start or due. */
export function timeBucket(key: number | null, field: 'start' | 'due'): StartBucket | DueBucket {
  if (key === null) return '未安排';
  const days = Math.floor(key / MINUTES_PER_DAY);
  if (days < 0) return field === 'start' ? '已开始' : '已逾期';
  if (days === 0) return '今天';
  if (days === 1) return '明天';
  if (days <= 7) return '未来7天';
  return '以后';
}
