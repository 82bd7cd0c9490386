import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./memo-api', () => ({ listMemos: vi.fn(), createMemo: vi.fn(), renameMemo: vi.fn(), deleteMemo: vi.fn() }));
vi.mock('../foundation/analytics/analytics-events', () => ({ reportMemoCreated: vi.fn(), reportPageLoadFailed: vi.fn() }));

import { ref } from 'vue';
import { reportMemoCreated } from '../foundation/analytics/analytics-events';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY, MEMO_CREATE_TASKS_REQUEST_KEY } from '../foundation/storage-keys';
import { createMemo, deleteMemo, listMemos, renameMemo } from './memo-api';
import { useMemoList, writeMemoCreateTasksRequest } from './memo-list';
import { memoCardFromService, type MemoCreateTasksRequest, type ServiceMemo } from './memo-record';

const NOW_S = Math.floor(Date.now() / 1000);
const memo = (id: string, fields: Partial<ServiceMemo> = {}): ServiceMemo => ({ id, title: id, content: '', source: 'manual', source_key: 'manual', created_at: NOW_S - 60, ...fields });
const CACHE_KEY = 'quorvel.memos.cache.v2.u1';

function make(initial: ServiceMemo[] = []) {
  const notices: string[] = [];
  const handed: MemoCreateTasksRequest[] = [];
  let modeShown = 0;
  const list = useMemoList({
    initialCards: initial.map(memoCardFromService),
    selectedDate: ref(new Date(Date.now() + 8 * 3600e3).toISOString().slice(0, 10)),
    onChange: () => {},
    notify: (text) => notices.push(text),
    showMemoMode: () => (modeShown += 1),
    handOverTasks: (request) => handed.push(request),
  });
  return { list, notices, handed, modeShown: () => modeShown };
}

beforeEach(() => {
  localStorage.clear();
  vi.clearAllMocks();
  localStorage.setItem(AUTH_TOKEN_KEY, 'token');
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 'token', user: { id: 'u1' } }));
  vi.mocked(listMemos).mockResolvedValue({ items: [], total: 0 });
});
afterEach(() => vi.useRealTimers());

describe('the memo list', () => {
  it('sends one request 220 ms after the last key of fast typing', async () => {
    vi.useFakeTimers();
    const { list } = make();
    for (const text of ['周', '周会', '周会要']) {
      list.setSearchText(text);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(listMemos).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(120);
    expect(listMemos).toHaveBeenCalledTimes(1);
    expect(listMemos).toHaveBeenCalledWith(expect.objectContaining({ q: '周会要' }));
  });

  it('drops an answer that a cache change overtook and asks again', async () => {
    let answerFirst: (value: unknown) => void = () => {};
    vi.mocked(listMemos)
      .mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve as (value: unknown) => void)))
      .mockResolvedValueOnce({ items: [memo('a', { title: '新标题' })], total: 1 });
    const { list } = make();
    const pending = list.load();
    list.applyCacheEvent({ type: 'upsert', memo: memo('a', { title: '新标题' }), memos: [], deletedIds: [], source: 'home' });
    answerFirst({ items: [memo('a', { title: '旧标题' })], total: 1 });
    await pending;
    expect(listMemos).toHaveBeenCalledTimes(2);
    expect(list.visible.value.map((card) => card.title)).toEqual(['新标题']);
    expect(JSON.parse(localStorage.getItem(CACHE_KEY)!)[0].title).toBe('新标题');
  });

  it('loads into the list and the cache, dropping selections that left', async () => {
    vi.mocked(listMemos).mockResolvedValue({ items: [memo('a'), memo('b')], total: 2 });
    const { list } = make([memo('gone')]);
    list.selectedIds.value = ['gone', 'a'];
    await list.load();
    expect(list.visible.value.map((card) => card.id)).toEqual(['a', 'b']);
    expect(list.selectedIds.value).toEqual(['a']);
    expect(JSON.parse(localStorage.getItem(CACHE_KEY)!).map((item: ServiceMemo) => item.id).sort()).toEqual(['a', 'b']);
    expect(list.hasMemos.value).toBe(true);
  });

  it('keeps deleted memos gone when only some deletions fail, and brings back the failed ones', async () => {
    vi.mocked(listMemos).mockResolvedValue({ items: [memo('a'), memo('b'), memo('c')], total: 3 });
    const { list, notices } = make();
    await list.load();
    vi.mocked(deleteMemo).mockImplementation(async (id) => {
      if (id === 'b') throw new Error('refused');
      return null;
    });
    let releaseReload: (value: unknown) => void = () => {};
    vi.mocked(listMemos).mockImplementationOnce(() => new Promise((resolve) => (releaseReload = resolve as (value: unknown) => void)));
    list.selectedIds.value = ['a', 'b'];
    const pending = list.deleteSelected();
    expect(list.visible.value.map((card) => card.id)).toEqual(['c']);
    expect(list.selectedIds.value).toEqual([]);
    await vi.waitFor(() => expect(listMemos).toHaveBeenCalledTimes(2));
    expect(list.visible.value.map((card) => card.id)).toEqual(['b', 'c']);
    expect(JSON.parse(localStorage.getItem(CACHE_KEY)!).map((item: ServiceMemo) => item.id).sort()).toEqual(['b', 'c']);
    expect(notices).toEqual(['备忘录删除失败']);
    releaseReload({ items: [memo('b'), memo('c')], total: 2 });
    await pending;
    expect(list.visible.value.map((card) => card.id)).toEqual(['b', 'c']);
  });

  it('renames at once, ignores a blank title, and restores the old title on failure', async () => {
    const { list, notices } = make([memo('a', { title: '旧标题' })]);
    list.startEdit('a');
    list.editingTitle.value = '  ';
    await list.commitTitle(true);
    expect(renameMemo).not.toHaveBeenCalled();
    vi.mocked(renameMemo).mockRejectedValue(new Error('x'));
    list.startEdit('a');
    list.editingTitle.value = '新标题';
    const pending = list.commitTitle(true);
    expect(list.visible.value[0]!.title).toBe('新标题');
    await pending;
    expect(list.visible.value[0]!.title).toBe('旧标题');
    expect(notices).toEqual(['备忘录标题保存失败']);
    expect(list.editingId.value).toBeNull();
  });

  it('creates a memo on the service, resets the filters, starts editing its title and reports it', async () => {
    vi.mocked(createMemo).mockResolvedValue(memo('m1', { title: '新的备忘录', created_at: NOW_S }));
    const { list, modeShown } = make([memo('a')]);
    list.filters.source = 'wecom';
    await list.create();
    expect(createMemo).toHaveBeenCalledWith({ title: '新的备忘录', content: '可以把临时想法、聊天摘录或待整理内容先放在这里。', source: 'manual', sourceKey: 'manual' });
    expect(list.filters.source).toBe('all');
    expect(list.visible.value[0]!.id).toBe('m1');
    expect(list.editingId.value).toBe('m1');
    expect(list.createState.value).toBe('done');
    expect(modeShown()).toBe(1);
    expect(reportMemoCreated).toHaveBeenCalledWith(expect.anything(), { memoId: 'm1', memoSource: 'manual' });
  });

  it('applies cache events from other windows, keeping out what the filters hide', () => {
    const { list } = make([memo('a')]);
    list.filters.source = 'wecom';
    list.applyCacheEvent({ type: 'batch', memos: [memo('w', { source: '企业微信', source_key: 'wecom' }), memo('m')], deletedIds: ['a'] });
    expect(list.cards.value.map((card) => card.id)).toEqual(['w']);
    list.applyChangeRecord('{broken');
    expect(list.cards.value.map((card) => card.id)).toEqual(['w']);
  });

  it('hands the selected visible memos over as a memo-to-task request', () => {
    const { list, handed } = make([memo('a'), memo('b')]);
    list.selectedIds.value = ['b'];
    list.createTasks();
    expect(handed).toHaveLength(1);
    expect(handed[0]!.id).toMatch(/^memo_task_request_[a-z0-9]{8}$/);
    expect(handed[0]!.memos.map((item) => item.id)).toEqual(['b']);
    expect(list.selectedIds.value).toEqual([]);
    const heard: unknown[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('quorvel:memo-create-tasks-request', listener);
    writeMemoCreateTasksRequest(handed[0]!);
    window.removeEventListener('quorvel:memo-create-tasks-request', listener);
    expect(JSON.parse(localStorage.getItem(MEMO_CREATE_TASKS_REQUEST_KEY)!)).toEqual(handed[0]);
    expect(heard).toEqual([handed[0]]);
  });

  it('applies a custom range only when it reads forwards', () => {
    const { list } = make();
    list.chooseTime('custom');
    expect(list.openMenu.value).toBe('time');
    // Both ends start as the selected day; an end before it is not applied.
    list.setCustomDate('end', '2000-05-01');
    expect(list.filters.appliedCustomStart).toBe('');
    expect(list.openMenu.value).toBe('time');
    list.setCustomDate('start', '2000-04-28');
    expect([list.filters.appliedCustomStart, list.filters.appliedCustomEnd, list.openMenu.value]).toEqual(['2000-04-28', '2000-05-01', null]);
  });
});
