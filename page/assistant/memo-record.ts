// Memos as the list shows them: cards read from service records, the source and time
// vocabularies, the filters, the visible list and the service query for the filters.
import { DAY_MS, dayStartMs, parseDate } from '../tasks/today-calendar';

/** A memo as the service sends it (times in Unix seconds). */
export interface ServiceMemo {
  id: string;
  title?: string | null;
  content?: string | null;
  source?: string | null;
  source_key?: string | null;
  created_at?: number | null;
  updated_at?: number | null;
  deleted_at?: number | null;
  [field: string]: unknown;
}

export type MemoSourceKey = 'manual' | 'ai' | 'wechat' | 'feishu' | 'dingtalk' | 'wecom' | 'browser' | 'notion' | 'other';

export interface MemoCard {
  id: string;
  title: string;
  content: string;
  /** The display label of the source. */
  source: string;
  sourceKey: MemoSourceKey;
  /** Seconds. */
  createdAt: number;
  deletedAt: number | null;
}

export const MEMO_SOURCE_LABELS: Readonly<Record<'all' | MemoSourceKey, string>> = {
  all: '全部来源',
  manual: '手动创建',
  ai: 'AI 对话',
  wechat: '微信',
  feishu: '飞书',
  dingtalk: '钉钉',
  wecom: '企业微信',
  browser: '浏览器',
  notion: 'Notion',
  other: '其他来源',
};

export type MemoTimeRange = 'all' | 'today' | 'yesterday' | 'last7' | 'last30' | 'older30' | 'custom';
export const MEMO_TIME_LABELS: Readonly<Record<MemoTimeRange, string>> = {
  all: '全部时间',
  today: '今天',
  yesterday: '昨天',
  last7: '近 7 天',
  last30: '近 30 天',
  older30: '30天以前',
  custom: '自定义范围',
};

export type MemoSort = 'created_desc' | 'created_asc';
export const MEMO_SORT_LABELS: Readonly<Record<MemoSort, string>> = { created_desc: '最新优先', created_asc: '最早优先' };

const SOURCE_KEYS = Object.keys(MEMO_SOURCE_LABELS).filter((key) => key !== 'all') as MemoSourceKey[];

// Words of outside channels that name a source inside a longer text; checked in this order, so
// "企业微信" is wecom before "微信" can make it wechat.
const SOURCE_WORDS: ReadonlyArray<[MemoSourceKey, readonly string[]]> = [
  ['wecom', ['企微', '企业微信']],
  ['wechat', ['微信']],
  ['feishu', ['飞书']],
  ['dingtalk', ['钉钉']],
  ['browser', ['浏览器']],
  ['other', ['其他']],
];

const isSourceKey = (value: string): value is MemoSourceKey => (SOURCE_KEYS as string[]).includes(value);

/**
 * The source key of a record: its known key, else its source text read as a key, a label or a
 * channel word. Latin keys match whole, so "email" is not an assistant conversation.
 */
export function memoSourceKey(record: Pick<ServiceMemo, 'source' | 'source_key'>): MemoSourceKey {
  const storedKey = typeof record.source_key === 'string' ? record.source_key.trim().toLowerCase() : '';
  if (isSourceKey(storedKey)) return storedKey;
  const source = typeof record.source === 'string' ? record.source.trim() : '';
  const lower = source.toLowerCase();
  if (lower === '') return 'manual';
  if (isSourceKey(lower)) return lower;
  const byLabel = SOURCE_KEYS.find((key) => MEMO_SOURCE_LABELS[key].toLowerCase() === lower);
  if (byLabel) return byLabel;
  for (const [key, words] of SOURCE_WORDS) if (words.some((word) => source.includes(word))) return key;
  return 'manual';
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const seconds = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : null);

export function memoCardFromService(record: ServiceMemo): MemoCard {
  const sourceKey = memoSourceKey(record);
  return {
    id: String(record.id),
    title: text(record.title),
    content: text(record.content),
    source: MEMO_SOURCE_LABELS[sourceKey] || text(record.source) || '手动创建',
    sourceKey,
    createdAt: seconds(record.created_at) ?? 0,
    deletedAt: seconds(record.deleted_at),
  };
}

/** A card read back from a stored snapshot, or null when it is not one. */
export function readMemoCard(value: unknown): MemoCard | null {
  const card = value as Partial<MemoCard> | null;
  if (card === null || typeof card !== 'object' || typeof card.id !== 'string' || card.id === '') return null;
  const sourceKey = typeof card.sourceKey === 'string' && isSourceKey(card.sourceKey) ? card.sourceKey : 'manual';
  return {
    id: card.id,
    title: text(card.title),
    content: text(card.content),
    source: text(card.source) || MEMO_SOURCE_LABELS[sourceKey],
    sourceKey,
    createdAt: seconds(card.createdAt) ?? 0,
    deletedAt: seconds(card.deletedAt),
  };
}

export interface MemoFilters {
  searchText: string;
  source: 'all' | MemoSourceKey;
  time: MemoTimeRange;
  sort: MemoSort;
  customStart: string;
  customEnd: string;
  appliedCustomStart: string;
  appliedCustomEnd: string;
}

export function defaultMemoFilters(): MemoFilters {
  return {
    searchText: '',
    source: 'all',
    time: 'all',
    sort: 'created_desc',
    customStart: '',
    customEnd: '',
    appliedCustomStart: '',
    appliedCustomEnd: '',
  };
}

/** Whether the custom days form a range that may be applied: both set and the end not before the start. */
export function isApplicableCustomRange(start: string, end: string): boolean {
  return parseDate(start) !== null && parseDate(end) !== null && end >= start;
}

/** The time window of the filters in milliseconds [from, to); null bounds are open; null: nothing matches. */
export function memoTimeWindow(filters: MemoFilters, selectedDate: string): { from: number | null; to: number | null } | null {
  const dayStart = dayStartMs(selectedDate);
  const dayEnd = dayStart + DAY_MS;
  switch (filters.time) {
    case 'all':
      return { from: null, to: null };
    case 'today':
      return { from: dayStart, to: dayEnd };
    case 'yesterday':
      return { from: dayStart - DAY_MS, to: dayStart };
    case 'last7':
      return { from: dayEnd - 7 * DAY_MS, to: dayEnd };
    case 'last30':
      return { from: dayEnd - 30 * DAY_MS, to: dayEnd };
    case 'older30':
      return { from: null, to: dayEnd - 30 * DAY_MS };
    case 'custom': {
      const start = filters.appliedCustomStart || filters.customStart;
      const end = filters.appliedCustomEnd || filters.customEnd;
      if (parseDate(start) === null || parseDate(end) === null) return null;
      return { from: dayStartMs(start), to: dayStartMs(end) + DAY_MS };
    }
  }
}

/** Whether a card passes the filters (the search text included). */
export function memoMatches(card: MemoCard, filters: MemoFilters, selectedDate: string): boolean {
  if (card.deletedAt !== null) return false;
  if (filters.source !== 'all' && card.sourceKey !== filters.source) return false;
  const window = memoTimeWindow(filters, selectedDate);
  if (window === null) return false;
  const created = card.createdAt * 1000;
  if (window.from !== null && created < window.from) return false;
  if (window.to !== null && created >= window.to) return false;
  const search = filters.searchText.trim().toLowerCase();
  if (search === '') return true;
  return [card.title, card.content, card.source].join('\n').toLowerCase().includes(search);
}

export function visibleMemos(cards: readonly MemoCard[], filters: MemoFilters, selectedDate: string): MemoCard[] {
  const direction = filters.sort === 'created_asc' ? 1 : -1;
  return cards
    .filter((card) => memoMatches(card, filters, selectedDate))
    .map((card, index) => ({ card, index }))
    .sort((a, b) => direction * (a.card.createdAt - b.card.createdAt) || a.index - b.index)
    .map(({ card }) => card);
}

export interface MemoListQuery {
  q?: string;
  source?: MemoSourceKey;
  start_at?: number;
  end_at?: number;
  sort: MemoSort;
  page: 1;
  page_size: 100;
}

/** The service query for the filters; times in seconds, rounded down. */
export function memoListQuery(filters: MemoFilters, selectedDate: string): MemoListQuery {
  const query: MemoListQuery = { sort: filters.sort, page: 1, page_size: 100 };
  const search = filters.searchText.trim();
  if (search !== '') query.q = search;
  if (filters.source !== 'all') query.source = filters.source;
  const window = memoTimeWindow(filters, selectedDate);
  if (window !== null) {
    if (window.from !== null) query.start_at = Math.floor(window.from / 1000);
    if (window.to !== null) query.end_at = Math.floor(window.to / 1000);
  }
  return query;
}

/** Whether any filter differs from the defaults (the search text included). */
export function hasActiveFilter(filters: MemoFilters): boolean {
  return filters.searchText.trim() !== '' || filters.source !== 'all' || filters.time !== 'all';
}

/** The time menu's label: the range's, or "MM.DD - MM.DD" for an applied custom range. */
export function timeMenuLabel(filters: MemoFilters, dot: (date: string) => string): string {
  if (filters.time === 'custom' && filters.appliedCustomStart && filters.appliedCustomEnd) {
    return `${dot(filters.appliedCustomStart)} - ${dot(filters.appliedCustomEnd)}`;
  }
  return MEMO_TIME_LABELS[filters.time];
}

export interface MemoCreateTasksRequest {
  id: string;
  /** Milliseconds. */
  createdAt: number;
  memos: Array<{ id: string; title: string; content: string; source: string; sourceKey: MemoSourceKey; createdAt: number }>;
}

export const MEMO_CREATE_TASKS_EVENT = 'quorvel:memo-create-tasks-request';

export function randomId(length: number, random: () => number = Math.random): string {
  const alphabet = 'abcdefghijklmnopqrstuvwxyz0123456789';
  let id = '';
  for (let index = 0; index < length; index += 1) id += alphabet[Math.floor(random() * alphabet.length)];
  return id;
}

export function memoCreateTasksRequest(cards: readonly MemoCard[], nowMs: number, random?: () => number): MemoCreateTasksRequest {
  return {
    id: `memo_task_request_${randomId(8, random)}`,
    createdAt: nowMs,
    memos: cards.map(({ id, title, content, source, sourceKey, createdAt }) => ({ id, title, content, source, sourceKey, createdAt })),
  };
}
