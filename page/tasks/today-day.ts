// The today mode's state: the selected day, its task list from the cache and the service, and
// the task actions, each applied at once and undone when the service refuses it.
import { computed, ref, shallowRef, type Ref } from 'vue';
import { reportPageLoadFailed, reportTaskCompleted, reportTaskFieldModified } from '../foundation/analytics/analytics-events';
import { errorDisplayText, matchesServiceCode } from '../foundation/service-errors';
import { getToken } from '../foundation/storage';
import { isRepeatingTemplate } from './native-reminder-list';
import { completeSchedule } from './schedule-rule';
import type { ServiceTodo } from './task-record';
import {
  completeRepeatOccurrence,
  completeTodo,
  listTodayTodos,
  patchSubtask,
  patchTodo,
  uncompleteRepeatOccurrence,
  uncompleteTodo,
} from './todo-api';
import {
  currentSessionUserId,
  isOccurrence,
  patchCachedTodoOccurrence,
  readCachedTodos,
  reconcileCachedRepeatOccurrencesForToday,
  removeCachedTodoOccurrence,
  removeCachedTodos,
  upsertCachedTodo,
  upsertCachedTodos,
  type TodoCacheEvent,
} from './todo-cache';
import { DAY_SECONDS, dayStartMs, dayStartSeconds, todayDate } from './today-calendar';
import { applyTodoCacheEvent, missingFromAnswer, rereadTodoCache, type DayContext } from './today-list';
import { isSampleTask } from './today-snapshot';
import { isTodoVisibleOnDay, templateIdOf, todayTaskFromService, type TodayTask } from './today-task';
import { dayFigures, keepUnchangedRows, nextStepCandidates, timelineEntries, timelineSections, type TimelineSection } from './today-timeline';

export const TODAY_CACHE_SOURCE = 'today-memo';

export interface TodayDayOptions {
  initialTasks: TodayTask[];
  /** The view starts from the marked sample day. */
  sample: boolean;
  /** Called after every change of the list. */
  onChange: () => void;
  /** Shows an error text briefly. */
  notify: (text: string) => void;
  now?: () => number;
}

export type DayLoadState = 'idle' | 'loading' | 'done' | 'error';

function analyticsContext() {
  return { token: getToken(), userId: currentSessionUserId() };
}

function isSignedIn(): boolean {
  return Boolean(getToken()) && currentSessionUserId() !== null;
}

function withSchedule(todo: ServiceTodo): ServiceTodo {
  const schedule = completeSchedule(todo.start_at, todo.due_at, todo.created_at);
  return { ...todo, start_at: schedule.startAt, due_at: schedule.dueAt };
}

function allCollaboratorsDone(todo: ServiceTodo | null | undefined): boolean {
  const participants = Array.isArray(todo?.participants) ? todo.participants : [];
  return participants.every((participant) => participant.completed === true);
}

export function useTodayDay(options: TodayDayOptions) {
  const now = options.now ?? Date.now;
  const selectedDate = ref(todayDate(now()));
  // Every change replaces the list, so the tasks themselves need no deep watching.
  const tasks: Ref<TodayTask[]> = shallowRef(options.initialTasks);
  const sample = ref(options.sample);
  const loadState = ref<DayLoadState>('idle');
  const nextStepIndex = ref(0);
  // Ticks so that "active" and "overdue" follow the clock while the window stays open.
  const clock = ref(now());
  let loadGeneration = 0;
  // A change of the cache while the service answers makes that answer older than the cache: it
  // is dropped and the day asked again, a bounded number of times in a row.
  let changedDuringLoad = false;
  let staleRetries = 0;
  const MAX_STALE_RETRIES = 3;

  const dayStart = computed(() => dayStartMs(selectedDate.value));
  const context = (): DayContext => ({ dayStart: dayStart.value, userId: currentSessionUserId() });
  const entries = computed(() => timelineEntries(tasks.value, dayStart.value, clock.value));
  const sections = computed<TimelineSection[]>((previous) => keepUnchangedRows(timelineSections(entries.value), previous));
  const figures = computed(() => dayFigures(entries.value));
  const candidates = computed(() => nextStepCandidates(entries.value, clock.value));

  function setTasks(next: TodayTask[]): void {
    tasks.value = next;
    options.onChange();
  }

  function replaceTask(key: string, task: TodayTask | null): void {
    setTasks(task === null ? tasks.value.filter((item) => item.key !== key) : tasks.value.map((item) => (item.key === key ? task : item)));
  }

  /** Drops the sample day: after a load, or when a load failed. */
  function leaveSample(): void {
    if (!sample.value) return;
    sample.value = false;
    tasks.value = tasks.value.filter((task) => !isSampleTask(task));
  }

  function rereadCache(records: ServiceTodo[] = readCachedTodos()): void {
    setTasks(rereadTodoCache(tasks.value, records, context()));
  }

  function applyCacheEvent(event: Partial<TodoCacheEvent> | null): void {
    if (loadState.value === 'loading') changedDuringLoad = true;
    setTasks(applyTodoCacheEvent(tasks.value, event, context()));
  }

  /** The cache changed in another window (seen through the storage change). */
  function followCacheChange(): void {
    if (loadState.value === 'loading') changedDuringLoad = true;
    rereadCache();
  }

  async function loadDay(): Promise<void> {
    if (!isSignedIn()) return;
    rereadCache();
    const generation = ++loadGeneration;
    const date = selectedDate.value;
    const startSeconds = dayStartSeconds(date);
    const day = dayStartMs(date);
    loadState.value = 'loading';
    changedDuringLoad = false;
    try {
      const answer = await listTodayTodos(String(startSeconds));
      if (generation !== loadGeneration) return;
      if (changedDuringLoad && staleRetries < MAX_STALE_RETRIES) {
        staleRetries += 1;
        return await loadDay();
      }
      staleRetries = 0;
      const records = (Array.isArray(answer?.items) ? answer.items : []).map(withSchedule);
      if (date === todayDate(now())) {
        reconcileCachedRepeatOccurrencesForToday(records, TODAY_CACHE_SOURCE, { startAt: startSeconds, endAt: startSeconds + DAY_SECONDS });
      }
      upsertCachedTodos(records.filter((record) => !isOccurrence(record)), TODAY_CACHE_SOURCE);
      const missing = missingFromAnswer(readCachedTodos(), records, day);
      if (missing.length > 0) removeCachedTodos(missing, TODAY_CACHE_SOURCE);
      const userId = currentSessionUserId();
      sample.value = false;
      nextStepIndex.value = 0;
      loadState.value = 'done';
      setTasks(records.filter((record) => isTodoVisibleOnDay(record, day)).map((record) => todayTaskFromService(record, userId)));
    } catch (error) {
      if (generation !== loadGeneration) return;
      loadState.value = 'error';
      leaveSample();
      options.onChange();
      const message = errorDisplayText(error, '今日任务加载失败');
      options.notify(message);
      reportPageLoadFailed(analyticsContext(), {
        page: 'today_task',
        viewName: 'TodayTaskPage',
        module: 'task',
        errorCode: 'LOAD_FAILED',
        errorMessage: message,
      });
    }
  }

  function findTask(key: string): TodayTask | undefined {
    return tasks.value.find((task) => task.key === key);
  }

  /** Takes the service's answer for a task into the cache and the list. */
  function takeAnswer(key: string, answer: ServiceTodo | null | undefined): void {
    if (!answer || typeof answer !== 'object' || isRepeatingTemplate(answer)) return;
    upsertCachedTodo(answer, TODAY_CACHE_SOURCE);
    if (!findTask(key)) return;
    const converted = todayTaskFromService(withSchedule(answer), currentSessionUserId());
    replaceTask(key, { ...converted, key });
  }

  async function toggleCompletion(key: string): Promise<void> {
    const before = findTask(key);
    if (!before || (before.isRepeatOccurrence && !before.isOwner)) return;
    const completing = !before.completed;
    nextStepIndex.value = 0;
    replaceTask(key, { ...before, completed: completing });
    if (!isSignedIn()) return;
    const templateId = templateIdOf(before);
    const occurrenceAt = before.isRepeatOccurrence ? before.occurrenceAt : null;
    try {
      if (occurrenceAt !== null) {
        const answer = completing
          ? await completeRepeatOccurrence(templateId, occurrenceAt)
          : await uncompleteRepeatOccurrence(templateId, occurrenceAt);
        patchCachedTodoOccurrence(
          templateId,
          occurrenceAt,
          completing
            ? { completed: true, occurrence_completed_at: answer?.occurrence_completed_at ?? Math.floor(now() / 1000) }
            : { completed: false, completed_at: null, occurrence_completed_at: null },
        );
        if (completing) reportTaskCompleted(analyticsContext(), before, { allCollaboratorsCompleted: allCollaboratorsDone(answer) });
        await loadDay();
        return;
      }
      const answer = completing ? await completeTodo(templateId) : await uncompleteTodo(templateId);
      takeAnswer(key, answer);
      if (completing) reportTaskCompleted(analyticsContext(), before, { allCollaboratorsCompleted: allCollaboratorsDone(answer) });
    } catch (error) {
      if (occurrenceAt !== null && matchesServiceCode(error, 'REPEAT_OCCURRENCE_UNAVAILABLE')) {
        removeCachedTodoOccurrence(templateId, occurrenceAt);
        replaceTask(key, null);
        await loadDay();
        return;
      }
      if (findTask(key)) replaceTask(key, before);
      options.notify('任务状态保存失败');
    }
  }

  function withSubtask(task: TodayTask, subtaskId: string, change: Partial<TodayTask['subtasks'][number]>): TodayTask {
    return { ...task, subtasks: task.subtasks.map((subtask) => (subtask.id === subtaskId ? { ...subtask, ...change } : subtask)) };
  }

  async function toggleSubtask(key: string, subtaskId: string): Promise<void> {
    const before = findTask(key);
    const subtask = before?.subtasks.find((item) => item.id === subtaskId);
    if (!before || !subtask) return;
    const completed = !subtask.completed;
    nextStepIndex.value = 0;
    replaceTask(key, withSubtask(before, subtaskId, { completed }));
    if (!isSignedIn()) return;
    try {
      const answer = await patchSubtask(templateIdOf(before), subtaskId, { completed });
      const current = findTask(key);
      if (current && typeof answer?.completed === 'boolean') replaceTask(key, withSubtask(current, subtaskId, { completed: answer.completed }));
      reportTaskFieldModified(analyticsContext(), { taskId: before.id, isAiGenerated: false, fields: ['subtasks'] });
      await loadDay();
    } catch {
      if (findTask(key)) replaceTask(key, before);
      options.notify('子任务状态保存失败');
    }
  }

  async function toggleFold(key: string): Promise<void> {
    const before = findTask(key);
    if (!before) return;
    const collapsed = !before.collapsed;
    replaceTask(key, { ...before, collapsed, expanded: !collapsed });
    if (!isSignedIn()) return;
    try {
      takeAnswer(key, await patchTodo(templateIdOf(before), { collapsed }));
    } catch {
      if (findTask(key)) replaceTask(key, before);
      options.notify('任务折叠状态保存失败');
    }
  }

  /** Renames a subtask; a blank name changes nothing. */
  async function renameSubtask(key: string, subtaskId: string, name: string): Promise<void> {
    const before = findTask(key);
    const subtask = before?.subtasks.find((item) => item.id === subtaskId);
    const trimmed = name.trim();
    if (!before || !subtask || trimmed === '' || trimmed === subtask.name) return;
    replaceTask(key, withSubtask(before, subtaskId, { name: trimmed }));
    if (!isSignedIn()) return;
    try {
      const answer = await patchSubtask(templateIdOf(before), subtaskId, { name: trimmed });
      const current = findTask(key);
      if (current && answer) {
        replaceTask(key, withSubtask(current, subtaskId, {
          name: typeof answer.name === 'string' ? answer.name : trimmed,
          completed: typeof answer.completed === 'boolean' ? answer.completed : subtask.completed,
        }));
      }
      await loadDay();
    } catch {
      const current = findTask(key);
      if (current) replaceTask(key, withSubtask(current, subtaskId, { name: subtask.name }));
      options.notify('子任务保存失败');
    }
  }

  function selectDate(date: string): void {
    selectedDate.value = date;
    nextStepIndex.value = 0;
  }

  return {
    selectedDate,
    tasks,
    sample,
    loadState,
    nextStepIndex,
    clock,
    dayStart,
    entries,
    sections,
    figures,
    candidates,
    rereadCache,
    applyCacheEvent,
    followCacheChange,
    loadDay,
    toggleCompletion,
    toggleSubtask,
    toggleFold,
    renameSubtask,
    selectDate,
    tick: () => (clock.value = now()),
  };
}

export type TodayDay = ReturnType<typeof useTodayDay>;
