// The memo mode's state: the cards from the cache and the service, the filters and selection,
// and the memo actions, each applied at once and undone where the service refuses it.
import { computed, reactive, ref, type Ref } from 'vue';
import { reportMemoCreated, reportPageLoadFailed } from '../foundation/analytics/analytics-events';
import { errorDisplayText } from '../foundation/service-errors';
import { getToken, writeJson } from '../foundation/storage';
import { MEMO_CREATE_TASKS_REQUEST_KEY } from '../foundation/storage-keys';
import { currentSessionUserId } from '../tasks/todo-cache';
import { createMemo, deleteMemo, listMemos, renameMemo } from './memo-api';
import { isServiceMemo, readCachedMemos, removeCachedMemos, upsertCachedMemo, upsertCachedMemos, type MemoCacheEvent } from './memo-cache';
import {
  MEMO_CREATE_TASKS_EVENT,
  defaultMemoFilters,
  hasActiveFilter,
  isApplicableCustomRange,
  memoCardFromService,
  memoCreateTasksRequest,
  memoListQuery,
  memoMatches,
  randomId,
  visibleMemos,
  type MemoCard,
  type MemoCreateTasksRequest,
  type MemoFilters,
  type MemoSort,
  type MemoSourceKey,
  type MemoTimeRange,
  type ServiceMemo,
} from './memo-record';

export const MEMO_CREATED_EVENT = 'quorvel:memo-created';
export const SEARCH_RELOAD_MS = 220;
export const SUCCESS_MARK_MS = 600;
export const NEW_MEMO_TITLE = '新的备忘录';
export const NEW_MEMO_CONTENT = '可以把临时想法、聊天摘录或待整理内容先放在这里。';

export type MemoMenu = 'source' | 'time' | 'sort';
export type ButtonState = 'idle' | 'working' | 'done';

export interface MemoListOptions {
  initialCards: MemoCard[];
  selectedDate: Ref<string>;
  onChange: () => void;
  notify: (text: string) => void;
  /** Creating a memo shows the memo mode. */
  showMemoMode: () => void;
  /** Embedded in the main window, the host takes memo-to-task requests; otherwise they go through storage. */
  handOverTasks: (request: MemoCreateTasksRequest) => void;
  now?: () => number;
}

function analyticsContext() {
  return { token: getToken(), userId: currentSessionUserId() };
}

function isSignedIn(): boolean {
  return Boolean(getToken()) && currentSessionUserId() !== null;
}

/** The request record and page event the main window's chat takes memo-to-task requests from. */
export function writeMemoCreateTasksRequest(request: MemoCreateTasksRequest): void {
  writeJson(MEMO_CREATE_TASKS_REQUEST_KEY, request);
  window.dispatchEvent(new CustomEvent(MEMO_CREATE_TASKS_EVENT, { detail: request }));
}

export function useMemoList(options: MemoListOptions) {
  const now = options.now ?? Date.now;
  const cards = ref<MemoCard[]>(options.initialCards);
  const filters = reactive<MemoFilters>(defaultMemoFilters());
  const selectedIds = ref<string[]>([]);
  const hasMemos = ref(options.initialCards.some((card) => card.deletedAt === null));
  const loading = ref(false);
  const openMenu = ref<MemoMenu | null>(null);
  const editingId = ref<string | null>(null);
  const editingTitle = ref('');
  const createState = ref<ButtonState>('idle');
  const createTasksState = ref<ButtonState>('idle');
  let loadGeneration = 0;
  // A cache change while the service answers makes that answer older than the cache: it is
  // dropped and the list asked again, a bounded number of times in a row.
  let changedDuringLoad = false;
  let staleRetries = 0;
  const MAX_STALE_RETRIES = 3;
  let searchTimer: ReturnType<typeof setTimeout> | undefined;
  const markTimers = new Set<ReturnType<typeof setTimeout>>();

  const visible = computed(() => visibleMemos(cards.value, filters, options.selectedDate.value));
  const allSelected = computed(() => visible.value.length > 0 && visible.value.every((card) => selectedIds.value.includes(card.id)));

  function setCards(next: MemoCard[]): void {
    cards.value = next;
    const present = new Set(next.filter((card) => card.deletedAt === null).map((card) => card.id));
    selectedIds.value = selectedIds.value.filter((id) => present.has(id));
    options.onChange();
  }

  function clearSelection(): void {
    selectedIds.value = [];
  }

  async function load(): Promise<void> {
    if (!isSignedIn()) return;
    clearTimeout(searchTimer);
    const generation = ++loadGeneration;
    loading.value = true;
    changedDuringLoad = false;
    try {
      const answer = await listMemos(memoListQuery(filters, options.selectedDate.value));
      if (generation !== loadGeneration) return;
      if (changedDuringLoad && staleRetries < MAX_STALE_RETRIES) {
        staleRetries += 1;
        return await load();
      }
      staleRetries = 0;
      const items = (Array.isArray(answer?.items) ? answer.items : []).filter(isServiceMemo);
      if (items.length > 0 || !hasActiveFilter(filters)) hasMemos.value = items.length > 0 || Number(answer?.total) > 0;
      await upsertCachedMemos(items, 'today-memo');
      if (generation !== loadGeneration) return;
      setCards(items.map(memoCardFromService));
    } catch (error) {
      if (generation !== loadGeneration) return;
      const message = errorDisplayText(error, '备忘录加载失败');
      options.notify(message);
      reportPageLoadFailed(analyticsContext(), { page: 'memo', viewName: 'MemoPage', module: 'memo', errorCode: 'LOAD_FAILED', errorMessage: message });
    } finally {
      if (generation === loadGeneration) loading.value = false;
    }
  }

  /** Reloads once the typing has paused (or after `delayMs`); each call restarts the wait. */
  function reloadAfter(delayMs: number): void {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => void load(), delayMs);
  }

  function setSearchText(text: string): void {
    filters.searchText = text;
    clearSelection();
    reloadAfter(SEARCH_RELOAD_MS);
  }

  // Following the cache.

  function applyCachedMemo(list: MemoCard[], memo: ServiceMemo): MemoCard[] {
    const card = memoCardFromService(memo);
    if (!memoMatches(card, filters, options.selectedDate.value)) return list.filter((item) => item.id !== card.id);
    hasMemos.value = true;
    const index = list.findIndex((item) => item.id === card.id);
    if (index < 0) return [card, ...list];
    const next = [...list];
    next[index] = card;
    return next;
  }

  function applyCacheEvent(event: Partial<MemoCacheEvent> | null): void {
    if (event === null || typeof event !== 'object') return;
    if (loading.value) changedDuringLoad = true;
    const deleted = new Set((Array.isArray(event.deletedIds) ? event.deletedIds : []).map(String));
    let next = cards.value.filter((card) => !deleted.has(card.id));
    const memos = [event.memo, ...(Array.isArray(event.memos) ? event.memos : [])].filter(isServiceMemo);
    for (const memo of memos) next = applyCachedMemo(next, memo);
    setCards(next);
  }

  function reapplyCache(): void {
    if (loading.value) changedDuringLoad = true;
    let next = [...cards.value];
    for (const memo of [...readCachedMemos()].reverse()) next = applyCachedMemo(next, memo);
    setCards(next);
  }

  /** A change record another window wrote; an unreadable one re-reads the whole cache. */
  function applyChangeRecord(text: string | null): void {
    try {
      const record = JSON.parse(text ?? '') as Partial<MemoCacheEvent> | null;
      if (record === null || typeof record !== 'object') throw new Error('not a change record');
      applyCacheEvent(record);
    } catch {
      reapplyCache();
    }
  }

  // Filters and selection.

  function toggleMenu(menu: MemoMenu): void {
    openMenu.value = openMenu.value === menu ? null : menu;
  }

  function chooseSource(source: 'all' | MemoSourceKey): void {
    filters.source = source;
    openMenu.value = null;
    clearSelection();
    void load();
  }

  function chooseSort(sort: MemoSort): void {
    filters.sort = sort;
    openMenu.value = null;
    clearSelection();
    void load();
  }

  function chooseTime(time: MemoTimeRange): void {
    filters.time = time;
    if (time === 'custom') {
      filters.customStart ||= options.selectedDate.value;
      filters.customEnd ||= options.selectedDate.value;
      openMenu.value = 'time';
      return;
    }
    filters.appliedCustomStart = '';
    filters.appliedCustomEnd = '';
    openMenu.value = null;
    clearSelection();
    void load();
  }

  /** Sets one end of the custom range; a range that reads forwards is applied. */
  function setCustomDate(which: 'start' | 'end', date: string): void {
    if (which === 'start') filters.customStart = date;
    else filters.customEnd = date;
    if (!isApplicableCustomRange(filters.customStart, filters.customEnd)) return;
    filters.appliedCustomStart = filters.customStart;
    filters.appliedCustomEnd = filters.customEnd;
    openMenu.value = null;
    clearSelection();
    void load();
  }

  function toggleSelect(id: string): void {
    selectedIds.value = selectedIds.value.includes(id) ? selectedIds.value.filter((item) => item !== id) : [...selectedIds.value, id];
  }

  function toggleSelectAll(): void {
    selectedIds.value = allSelected.value ? [] : visible.value.map((card) => card.id);
  }

  // Memo actions.

  function replaceCard(id: string, change: Partial<MemoCard>): void {
    setCards(cards.value.map((card) => (card.id === id ? { ...card, ...change } : card)));
  }

  function startEdit(id: string): void {
    const card = cards.value.find((item) => item.id === id);
    if (!card) return;
    editingId.value = id;
    editingTitle.value = card.title;
  }

  async function commitTitle(save: boolean): Promise<void> {
    const id = editingId.value;
    const title = editingTitle.value.trim();
    editingId.value = null;
    const card = cards.value.find((item) => item.id === id);
    if (!save || !id || !card || title === '' || title === card.title) return;
    const oldTitle = card.title;
    replaceCard(id, { title });
    if (!isSignedIn()) return;
    try {
      const answer = await renameMemo(id, title);
      if (isServiceMemo(answer)) {
        await upsertCachedMemo(answer, 'today-memo');
        replaceCard(id, memoCardFromService(answer));
      }
    } catch {
      replaceCard(id, { title: oldTitle });
      options.notify('备忘录标题保存失败');
    }
  }

  async function deleteSelected(): Promise<void> {
    const ids = selectedIds.value.filter((id) => cards.value.some((card) => card.id === id));
    if (ids.length === 0) return;
    const deletedAt = Math.floor(now() / 1000);
    const gone = new Set(ids);
    setCards(cards.value.map((card) => (gone.has(card.id) ? { ...card, deletedAt } : card)));
    clearSelection();
    if (!isSignedIn()) return;
    const results = await Promise.allSettled(ids.map((id) => deleteMemo(id)));
    const deleted = ids.filter((_, index) => results[index]!.status === 'fulfilled');
    const failed = new Set(ids.filter((_, index) => results[index]!.status === 'rejected'));
    // Memos the service deleted stay gone; only the ones it refused come back.
    if (failed.size > 0) {
      setCards(cards.value.map((card) => (failed.has(card.id) ? { ...card, deletedAt: null } : card)));
      options.notify('备忘录删除失败');
    }
    if (deleted.length > 0) await removeCachedMemos(deleted, 'today-memo');
    await load();
  }

  function markDone(state: Ref<ButtonState>): void {
    state.value = 'done';
    const timer = setTimeout(() => {
      markTimers.delete(timer);
      if (state.value === 'done') state.value = 'idle';
    }, SUCCESS_MARK_MS);
    markTimers.add(timer);
  }

  function resetFilters(): void {
    Object.assign(filters, defaultMemoFilters());
    openMenu.value = null;
  }

  async function create(): Promise<void> {
    if (createState.value === 'working') return;
    createState.value = 'working';
    try {
      let card: MemoCard = {
        id: `memo_${randomId(8)}`,
        title: NEW_MEMO_TITLE,
        content: NEW_MEMO_CONTENT,
        source: '手动创建',
        sourceKey: 'manual',
        createdAt: Math.floor(now() / 1000),
        deletedAt: null,
      };
      let record: ServiceMemo | null = null;
      if (isSignedIn()) {
        record = await createMemo({ title: NEW_MEMO_TITLE, content: NEW_MEMO_CONTENT, source: 'manual', sourceKey: 'manual' });
        if (!isServiceMemo(record)) throw new Error('备忘录创建失败');
        card = memoCardFromService(record);
      }
      options.showMemoMode();
      resetFilters();
      clearSelection();
      hasMemos.value = true;
      setCards([card, ...cards.value.filter((item) => item.id !== card.id)]);
      if (record) await upsertCachedMemo(record, 'today-memo');
      reportMemoCreated(analyticsContext(), { memoId: card.id, memoSource: 'manual' });
      startEdit(card.id);
      markDone(createState);
    } catch {
      createState.value = 'idle';
      options.notify('备忘录创建失败');
    }
  }

  function createTasks(): void {
    const chosen = visible.value.filter((card) => selectedIds.value.includes(card.id));
    if (chosen.length === 0) return;
    try {
      options.handOverTasks(memoCreateTasksRequest(chosen, now()));
      clearSelection();
      markDone(createTasksState);
    } catch {
      options.notify('备忘录创建任务失败');
    }
  }

  function stop(): void {
    clearTimeout(searchTimer);
    for (const timer of markTimers) clearTimeout(timer);
    markTimers.clear();
    loadGeneration += 1;
  }

  return {
    cards,
    filters,
    selectedIds,
    hasMemos,
    loading,
    openMenu,
    editingId,
    editingTitle,
    createState,
    createTasksState,
    visible,
    allSelected,
    load,
    reloadAfter,
    setSearchText,
    applyCacheEvent,
    reapplyCache,
    applyChangeRecord,
    toggleMenu,
    chooseSource,
    chooseSort,
    chooseTime,
    setCustomDate,
    toggleSelect,
    toggleSelectAll,
    startEdit,
    commitTitle,
    deleteSelected,
    create,
    createTasks,
    stop,
  };
}

export type MemoList = ReturnType<typeof useMemoList>;
