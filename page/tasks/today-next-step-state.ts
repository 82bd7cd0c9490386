// The next-step panel: its target among the candidates, the suggestion for that target (stored,
// being generated, or the local one), "换个任务" and "帮我执行".
import { computed, ref, watch, type Ref } from 'vue';
import { focusMainWindow } from '../foundation/native-bridge';
import { getToken } from '../foundation/storage';
import { sendDotodoRequest } from './dotodo-request';
import { todayDotodoRequest } from './today-requests';
import {
  GENERATING_TEXT,
  localSuggestion,
  nextStepCacheKey,
  nextStepPanelText,
  readNextStepCache,
  storeNextStep,
  targetSubtaskOf,
  type NextStepSuggestion,
} from './today-suggestion';
import type { TodayTask } from './today-task';
import type { TimelineEntry } from './today-timeline';

/** What the assistant is asked for one target. */
export interface NextStepInput {
  selectedDate: string;
  task: {
    id: string;
    templateTodoId: string | null;
    title: string;
    description: string;
    priority: string;
    startAt: number | null;
    dueAt: number | null;
    source: string;
  };
  targetSubtask: { id: string; name: string; completed: boolean } | null;
  subtasks: Array<{ id: string; name: string; completed: boolean }>;
}

/** The assistant's answer: the suggestion's texts and kinds. */
export type NextStepAnswer = Pick<NextStepSuggestion, 'displayText' | 'fullText' | 'taskType' | 'targetType' | 'estimatedMinutes'>;
export type NextStepGenerator = (input: NextStepInput, token: string | null) => Promise<NextStepAnswer>;

export interface NextStepOptions {
  selectedDate: Ref<string>;
  candidates: Ref<TimelineEntry[]>;
  shownCount: Ref<number>;
  index: Ref<number>;
  /** Generation runs only in today mode. */
  active: Ref<boolean>;
  /** The assistant; without it (or signed out) the local suggestion is shown. */
  generate?: NextStepGenerator | null;
  /** The floating window also brings the main window forward. */
  focusMainAfterRequest: boolean;
  now?: () => number;
}

export function nextStepInput(selectedDate: string, task: TodayTask): NextStepInput {
  const subtask = targetSubtaskOf(task);
  return {
    selectedDate,
    task: {
      id: task.key,
      templateTodoId: task.templateTodoId,
      title: task.name,
      description: task.description,
      priority: task.priority,
      startAt: task.startAt,
      dueAt: task.dueAt,
      source: task.source,
    },
    targetSubtask: subtask ? { ...subtask } : null,
    subtasks: task.subtasks.map((item) => ({ ...item })),
  };
}

export function useTodayNextStep(options: NextStepOptions) {
  const now = options.now ?? Date.now;
  const cache = ref<Record<string, NextStepSuggestion>>(readNextStepCache());
  const inFlight = new Set<string>();
  const generatingKey = ref<string | null>(null);

  const target = computed<TodayTask | null>(() => {
    const list = options.candidates.value;
    if (list.length === 0) return null;
    return list[options.index.value % list.length]!.task;
  });
  const targetSubtask = computed(() => (target.value ? targetSubtaskOf(target.value) : null));
  const cacheKey = computed(() => (target.value ? nextStepCacheKey(options.selectedDate.value, target.value, targetSubtask.value) : null));
  const local = computed(() =>
    target.value && cacheKey.value ? localSuggestion(target.value, targetSubtask.value, cacheKey.value, now()) : null,
  );
  const stored = computed(() => (cacheKey.value ? (cache.value[cacheKey.value] ?? null) : null));
  const generating = computed(() => cacheKey.value !== null && generatingKey.value === cacheKey.value && stored.value === null);
  /** The suggestion "帮我执行" hands over: the stored one, else the local one. */
  const suggestion = computed(() => stored.value ?? local.value);
  const panel = computed(() =>
    nextStepPanelText(
      options.shownCount.value,
      target.value,
      stored.value?.displayText ?? (generating.value ? GENERATING_TEXT : (local.value?.displayText ?? '')),
    ),
  );
  const canSwitch = computed(() => options.candidates.value.length > 1);

  async function generate(): Promise<void> {
    const generator = options.generate;
    const key = cacheKey.value;
    const task = target.value;
    const token = getToken();
    // Signed out, the local suggestion stands: a stored fallback would hide the assistant's later.
    if (!generator || !token || !options.active.value || !key || !task) return;
    if (cache.value[key] || inFlight.has(key)) return;
    inFlight.add(key);
    generatingKey.value = key;
    const subtask = targetSubtask.value;
    let answer: NextStepAnswer;
    try {
      answer = await generator(nextStepInput(options.selectedDate.value, task), token);
    } catch {
      answer = localSuggestion(task, subtask, key, now());
    } finally {
      inFlight.delete(key);
      if (generatingKey.value === key) generatingKey.value = null;
    }
    // The target moved on while the assistant answered: this answer is for nothing shown.
    if (cacheKey.value !== key) return;
    const entry: NextStepSuggestion = {
      displayText: answer.displayText,
      fullText: answer.fullText,
      taskType: answer.taskType,
      targetType: answer.targetType,
      estimatedMinutes: answer.estimatedMinutes,
      cacheKey: key,
      createdAt: now(),
      taskId: task.key,
      subtaskId: subtask?.id ?? '',
    };
    cache.value = storeNextStep(entry);
  }

  const stop = watch([cacheKey, options.active], () => void generate(), { immediate: true });

  function switchTask(): void {
    if (!canSwitch.value) return;
    options.index.value = (options.index.value + 1) % options.candidates.value.length;
  }

  function execute(): void {
    const task = target.value;
    if (!task) return;
    sendDotodoRequest(todayDotodoRequest(task, suggestion.value?.fullText ?? '', now()));
    if (options.focusMainAfterRequest) void focusMainWindow();
  }

  /** Takes suggestions another window stored. */
  function rereadStore(): void {
    cache.value = readNextStepCache();
  }

  return { target, targetSubtask, cacheKey, suggestion, panel, generating, canSwitch, switchTask, execute, rereadStore, stop, generate };
}
export type TodayNextStep = ReturnType<typeof useTodayNextStep>;
