import { describe, expect, it } from 'vitest';
import { dayStartMs } from '../tasks/today-calendar';
import {
  defaultMemoFilters,
  isApplicableCustomRange,
  memoCardFromService,
  memoCreateTasksRequest,
  memoListQuery,
  memoSourceKey,
  visibleMemos,
  type MemoCard,
  type MemoFilters,
} from './memo-record';

describe('memo sources', () => {
  it.each([
    [undefined, undefined, 'manual'],
    ['', undefined, 'manual'],
    ['AI', undefined, 'ai'],
    ['AI 对话', undefined, 'ai'],
    ['email', undefined, 'manual'],
    ['企业微信', undefined, 'wecom'],
    ['企微群', undefined, 'wecom'],
    ['微信收藏', undefined, 'wechat'],
    ['飞书文档', undefined, 'feishu'],
    ['钉钉', undefined, 'dingtalk'],
    ['浏览器插件', undefined, 'browser'],
    ['Notion', undefined, 'notion'],
    ['notion page', undefined, 'manual'],
    ['其他', undefined, 'other'],
    ['whatever', 'wecom', 'wecom'],
    ['微信', 'not-a-key', 'wechat'],
  ])('source %s with key %s reads as %s', (source, sourceKey, expected) =>
    expect(memoSourceKey({ source, source_key: sourceKey })).toBe(expected),
  );

  it('labels a card by its key', () => {
    expect(memoCardFromService({ id: 'm', title: 't', source: '企业微信', created_at: 10 })).toEqual({
      id: 'm',
      title: 't',
      content: '',
      source: '企业微信',
      sourceKey: 'wecom',
      createdAt: 10,
      deletedAt: null,
    });
  });
});

const DATE = '2026-06-01';
const D = dayStartMs(DATE) / 1000;
const DAY = 86400;
const card = (id: string, createdAt: number, fields: Partial<MemoCard> = {}): MemoCard => ({
  id,
  title: id,
  content: '',
  source: '手动创建',
  sourceKey: 'manual',
  createdAt,
  deletedAt: null,
  ...fields,
});
const filters = (fields: Partial<MemoFilters>): MemoFilters => ({ ...defaultMemoFilters(), ...fields });

describe('the visible memo list', () => {
  const cards = [
    card('today', D + 100, { content: '周会要点' }),
    card('yesterday', D - 100, { sourceKey: 'wecom', source: '企业微信' }),
    card('week', D - 5 * DAY),
    card('month', D - 20 * DAY),
    card('old', D - 40 * DAY),
    card('deleted', D + 50, { deletedAt: D + 60 }),
  ];
  const ids = (fields: Partial<MemoFilters>) => visibleMemos(cards, filters(fields), DATE).map((item) => item.id);

  it.each<[string, Partial<MemoFilters>, string[]]>([
    ['all, newest first, without deleted', {}, ['today', 'yesterday', 'week', 'month', 'old']],
    ['oldest first', { sort: 'created_asc' }, ['old', 'month', 'week', 'yesterday', 'today']],
    ['today', { time: 'today' }, ['today']],
    ['yesterday', { time: 'yesterday' }, ['yesterday']],
    ['last 7 days', { time: 'last7' }, ['today', 'yesterday', 'week']],
    ['last 30 days', { time: 'last30' }, ['today', 'yesterday', 'week', 'month']],
    ['older than 30 days', { time: 'older30' }, ['old']],
    ['wecom', { source: 'wecom' }, ['yesterday']],
    ['wechat does not take wecom', { source: 'wechat' }, []],
    ['search in content and source label', { searchText: ' 周会 ' }, ['today']],
    ['search in the source label', { searchText: '企业' }, ['yesterday']],
    ['custom range', { time: 'custom', appliedCustomStart: '2026-05-27', appliedCustomEnd: '2026-05-31' }, ['yesterday', 'week']],
    ['custom range without an end', { time: 'custom', customStart: '2026-05-27' }, []],
  ])('%s', (_name, fields, expected) => expect(ids(fields)).toEqual(expected));
});

describe('the memo list query', () => {
  it.each<[string, Partial<MemoFilters>, Record<string, unknown>]>([
    ['all', {}, { sort: 'created_desc', page: 1, page_size: 100 }],
    ['older30 sends only end_at', { time: 'older30' }, { end_at: D + DAY - 30 * DAY }],
    ['today', { time: 'today', source: 'ai', searchText: '  x ' }, { start_at: D, end_at: D + DAY, source: 'ai', q: 'x' }],
    ['last7', { time: 'last7', sort: 'created_asc' }, { start_at: D + DAY - 7 * DAY, end_at: D + DAY, sort: 'created_asc' }],
    ['custom uses the chosen days until applied', { time: 'custom', customStart: '2026-05-01', customEnd: '2026-05-02' }, { start_at: dayStartMs('2026-05-01') / 1000, end_at: dayStartMs('2026-05-03') / 1000 }],
    ['custom without both days sends no range', { time: 'custom', customStart: '2026-05-01' }, {}],
  ])('%s', (_name, fields, expected) => {
    const query = memoListQuery(filters(fields), DATE);
    expect(query).toMatchObject(expected);
    if (fields.time === 'older30') expect(query).not.toHaveProperty('start_at');
    if (!fields.searchText) expect(query).not.toHaveProperty('q');
  });

  it('applies a custom range only when its end is not before its start', () => {
    expect(isApplicableCustomRange('2026-05-02', '2026-05-01')).toBe(false);
    expect(isApplicableCustomRange('2026-05-01', '2026-05-01')).toBe(true);
    expect(isApplicableCustomRange('', '2026-05-01')).toBe(false);
  });

  it('builds the memo-to-task request from the chosen cards', () => {
    const request = memoCreateTasksRequest([card('a', 5, { deletedAt: null })], 99, () => 0);
    expect(request).toEqual({
      id: 'memo_task_request_aaaaaaaa',
      createdAt: 99,
      memos: [{ id: 'a', title: 'a', content: '', source: '手动创建', sourceKey: 'manual', createdAt: 5 }],
    });
  });
});
