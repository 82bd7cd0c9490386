// Work hours as the settings keep them: days by code ("1" Monday … "6" Saturday, "0" Sunday) and
// time segments on the half-hour grid the work-hours dialog offers.

export interface WorkSegment {
  start: string;
  end: string;
}

export interface WorkHours {
  days: string[];
  segments: WorkSegment[];
}

/** Day codes in the order the week is shown: Monday first, Sunday last. */
export const WEEK_DAY_CODES = ['1', '2', '3', '4', '5', '6', '0'] as const;
export const DAY_CHARACTERS: Readonly<Record<string, string>> = { '1': '一', '2': '二', '3': '三', '4': '四', '5': '五', '6': '六', '0': '日' };

const DEFAULT_DAYS = ['1', '2', '3', '4', '5'];
export const DEFAULT_WORK_START = '09:00';
export const DEFAULT_WORK_END = '18:00';

function halfHourSteps(fromMinutes: number, toMinutes: number): string[] {
  const steps: string[] = [];
  for (let minutes = fromMinutes; minutes <= toMinutes; minutes += 30) steps.push(clockOf(minutes));
  return steps;
}

function clockOf(minutes: number): string {
  return `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
}

function minutesOf(clock: string): number {
  const [hours = 0, minutes = 0] = clock.split(':').map(Number);
  return hours * 60 + minutes;
}

/** Start choices 06:00 … 23:00, end choices 06:30 … 23:30; the dialog offers 06:00 … 23:30 for both. */
export const START_STEPS = halfHourSteps(6 * 60, 23 * 60);
export const END_STEPS = halfHourSteps(6 * 60 + 30, 23 * 60 + 30);
export const DIALOG_STEPS = halfHourSteps(6 * 60, 23 * 60 + 30);

export function defaultWorkHours(): WorkHours {
  return { days: [...DEFAULT_DAYS], segments: [{ start: DEFAULT_WORK_START, end: DEFAULT_WORK_END }] };
}

function field(value: unknown, name: string): unknown {
  return value !== null && typeof value === 'object' ? (value as Record<string, unknown>)[name] : undefined;
}

export function normalizeWorkDays(value: unknown): string[] {
  const codes = Array.isArray(value) ? value.map((code) => String(code)) : [];
  const days = WEEK_DAY_CODES.filter((code) => codes.includes(code));
  return days.length > 0 ? days : [...DEFAULT_DAYS];
}

function normalizeSegment(value: unknown): WorkSegment {
  const rawStart = field(value, 'start');
  const rawEnd = field(value, 'end');
  const start = typeof rawStart === 'string' && START_STEPS.includes(rawStart) ? rawStart : DEFAULT_WORK_START;
  let end = typeof rawEnd === 'string' && END_STEPS.includes(rawEnd) ? rawEnd : DEFAULT_WORK_END;
  if (minutesOf(end) <= minutesOf(start)) {
    end = END_STEPS.find((step) => minutesOf(step) > minutesOf(start)) ?? DEFAULT_WORK_END;
  }
  return { start, end };
}

/**
 * Any stored or entered work hours made valid: known days in week order (none → Monday to
 * Friday), segments on the grid, an end not after its start moved to the next step, segments
 * sorted by start, none → 09:00–18:00.
 */
export function normalizeWorkHours(value: unknown): WorkHours {
  const rawSegments = field(value, 'segments');
  const segments = (Array.isArray(rawSegments) ? rawSegments : [])
    .map(normalizeSegment)
    .filter((segment) => minutesOf(segment.end) > minutesOf(segment.start))
    .sort((a, b) => minutesOf(a.start) - minutesOf(b.start));
  return {
    days: normalizeWorkDays(field(value, 'days')),
    segments: segments.length > 0 ? segments : [{ start: DEFAULT_WORK_START, end: DEFAULT_WORK_END }],
  };
}

/** "周一二三四五 09:00-18:00", segments joined by " / ". */
export function workHoursSummary(hours: WorkHours): string {
  const days = hours.days.map((code) => DAY_CHARACTERS[code] ?? '').join('');
  const segments = hours.segments.map((segment) => `${segment.start}-${segment.end}`).join(' / ');
  return `周${days} ${segments}`;
}

/** The segment "添加时段" appends: 30 minutes after the latest end, one hour long, on the grid. */
export function nextSegment(segments: readonly WorkSegment[]): WorkSegment {
  const latestEnd = Math.max(...segments.map((segment) => minutesOf(segment.end)), -Infinity);
  const start = Number.isFinite(latestEnd)
    ? (DIALOG_STEPS.find((step) => minutesOf(step) >= latestEnd + 30) ?? DEFAULT_WORK_START)
    : DEFAULT_WORK_START;
  const end = DIALOG_STEPS.find((step) => minutesOf(step) >= minutesOf(start) + 60) ?? DEFAULT_WORK_END;
  return { start, end };
}

/** The service's two work-time fields: the first segment's start and the last segment's end. */
export function workTimeRange(hours: WorkHours): { start: string; end: string } {
  const first = hours.segments[0];
  const last = hours.segments[hours.segments.length - 1];
  return { start: first?.start ?? DEFAULT_WORK_START, end: last?.end ?? DEFAULT_WORK_END };
}
