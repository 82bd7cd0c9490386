// How task times read: "今天 09:00", "周三", "2027年1月5日 18:00", "03.12".
import { daySerial } from './time-helpers';

export type DateMode = 'relative' | 'monthDay' | 'full' | 'iso' | 'dot' | 'none';
export type TimeMode = 'HH:mm' | 'none';

export interface TimeDisplayOptions {
  dateMode?: DateMode;
  timeMode?: TimeMode;
  fallback?: string;
  showYearOnCross?: boolean;
  now?: Date;
}

export const UNSET_TIME_TEXT = '未设置';
const RELATIVE_DAY_WORDS: Record<number, string> = { [-2]: '前天', [-1]: '昨天', 0: '今天', 1: '明天', 2: '后天' };
const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];

const pad = (value: number) => String(value).padStart(2, '0');
const serialOf = (date: Date) => daySerial(date.getFullYear(), date.getMonth() + 1, date.getDate());

function dateText(date: Date, mode: DateMode, now: Date, showYearOnCross: boolean): string {
  const [year, month, day] = [date.getFullYear(), date.getMonth() + 1, date.getDate()];
  const otherYear = showYearOnCross && year !== now.getFullYear();
  const full = `${year}年${month}月${day}日`;
  switch (mode) {
    case 'none':
      return '';
    case 'full':
      return full;
    case 'iso':
      return `${year}-${pad(month)}-${pad(day)}`;
    case 'dot':
      return otherYear ? `${year}.${pad(month)}.${pad(day)}` : `${pad(month)}.${pad(day)}`;
    case 'monthDay':
      return otherYear ? full : `${month}月${day}日`;
    case 'relative': {
      const difference = serialOf(date) - serialOf(now);
      if (difference in RELATIVE_DAY_WORDS) return RELATIVE_DAY_WORDS[difference]!;
      const mondayOffset = (now.getDay() + 6) % 7;
      const weekStart = serialOf(now) - mondayOffset;
      if (serialOf(date) >= weekStart && serialOf(date) < weekStart + 7) return WEEKDAY_NAMES[date.getDay()]!;
      return otherYear ? full : `${month}月${day}日`;
    }
  }
}

/** A time in seconds as text; absent or non-positive values show the fallback. */
export function formatTaskTime(seconds: number | null | undefined, options: TimeDisplayOptions = {}): string {
  const fallback = options.fallback ?? UNSET_TIME_TEXT;
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return fallback;
  const date = new Date(seconds * 1000);
  const now = options.now ?? new Date();
  const parts = [
    dateText(date, options.dateMode ?? 'relative', now, options.showYearOnCross ?? true),
    (options.timeMode ?? 'HH:mm') === 'HH:mm' ? `${pad(date.getHours())}:${pad(date.getMinutes())}` : '',
  ];
  return parts.filter((part) => part !== '').join(' ');
}

export function formatTaskDate(seconds: number | null | undefined, now?: Date): string {
  return formatTaskTime(seconds, { dateMode: 'relative', timeMode: 'none', now });
}

export function formatTaskDateTime(seconds: number | null | undefined, now?: Date): string {
  return formatTaskTime(seconds, { dateMode: 'relative', timeMode: 'HH:mm', now });
}

export function formatTaskClock(seconds: number | null | undefined): string {
  return formatTaskTime(seconds, { dateMode: 'none', timeMode: 'HH:mm', fallback: '' });
}
