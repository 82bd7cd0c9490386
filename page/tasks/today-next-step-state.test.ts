import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { computed, effectScope, nextTick, ref } from 'vue';
import { AUTH_TOKEN_KEY, DOTODO_REQUEST_KEY, TODAY_NEXT_STEP_CACHE_KEY } from '../foundation/storage-keys';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import { useTodayNextStep, type NextStepAnswer, type NextStepGenerator } from './today-next-step-state';
import type { TodayTask } from './today-task';
import type { TimelineEntry } from './today-timeline';

const task = (key: string, name = key): TodayTask => ({
  key,
  id: key,
  isRepeatOccurrence: false,
  templateTodoId: null,
  occurrenceAt: null,
  occurrenceReminderAt: null,
  occurrenceCompletedAt: null,
  occurrenceManualStatus: null,
  isOwner: true,
  name,
  description: '',
  source: '手动创建',
  priority: 'medium',
  startAt: 100,
  dueAt: 200,
  reminder: null,
  createdAt: 0,
  completed: false,
  collapsed: false,
  expanded: true,
  deletedAt: null,
  subtasks: [],
});
const entry = (item: TodayTask): TimelineEntry => ({ kind: 'task', task: item, anchor: 100, active: false, overdue: false, section: 'morning', timeText: '', subtasks: [], order: 0 });
const answer = (text: string): NextStepAnswer => ({ displayText: text, fullText: `${text}（完整）`, taskType: 'general', targetType: 'task', estimatedMinutes: 30 });

function setup(generate: NextStepGenerator | null, tasks: TodayTask[], floating = false) {
  const candidates = ref(tasks.map(entry));
  const index = ref(0);
  const scope = effectScope();
  const step = scope.run(() =>
    useTodayNextStep({
      selectedDate: ref('2026-06-01'),
      candidates,
      shownCount: computed(() => candidates.value.length),
      index,
      active: ref(true),
      generate,
      focusMainAfterRequest: floating,
      now: () => 1000,
    }),
  )!;
  return { step, candidates, index, scope };
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(AUTH_TOKEN_KEY, 'token');
});
afterEach(() => delete window.__QUORVEL__);

describe('the next step', () => {
  it('asks the assistant once per cache key and stores the answer', async () => {
    const generate = vi.fn<NextStepGenerator>().mockResolvedValue(answer('为「写周报」生成提纲'));
    const { step, candidates } = setup(generate, [task('a', '写周报')]);
    expect(step.panel.value.detail).toBe('正在生成可执行下一步...');
    await vi.waitFor(() => expect(step.panel.value.detail).toBe('为「写周报」生成提纲'));
    candidates.value = [...candidates.value];
    await nextTick();
    await step.generate();
    expect(generate).toHaveBeenCalledTimes(1);
    expect(generate.mock.calls[0]![0]).toMatchObject({ selectedDate: '2026-06-01', task: { id: 'a', title: '写周报' }, targetSubtask: null });
    const stored = JSON.parse(localStorage.getItem(TODAY_NEXT_STEP_CACHE_KEY)!);
    expect(Object.values(stored)).toEqual([expect.objectContaining({ displayText: '为「写周报」生成提纲', taskId: 'a', createdAt: 1000 })]);
  });

  it('drops a late answer for a target the user has moved away from', async () => {
    const answers: Array<(value: NextStepAnswer) => void> = [];
    const generate = vi.fn<NextStepGenerator>(() => new Promise((resolve) => answers.push(resolve)));
    const { step } = setup(generate, [task('a'), task('b')]);
    await nextTick();
    step.switchTask();
    await nextTick();
    expect(generate).toHaveBeenCalledTimes(2);
    answers[1]!(answer('给 b 的建议'));
    await vi.waitFor(() => expect(step.panel.value.detail).toBe('给 b 的建议'));
    answers[0]!(answer('给 a 的迟到建议'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(step.panel.value.detail).toBe('给 b 的建议');
    expect(Object.values(JSON.parse(localStorage.getItem(TODAY_NEXT_STEP_CACHE_KEY)!)).map((item) => (item as NextStepAnswer).displayText)).toEqual(['给 b 的建议']);
  });

  it('falls back to the local suggestion when the assistant fails, and shows it without an assistant', async () => {
    const { step } = setup(vi.fn<NextStepGenerator>().mockRejectedValue(new Error('offline')), [task('a', '写周报')]);
    await vi.waitFor(() => expect(step.panel.value.detail).toBe('为「写周报」生成文档提纲'));
    const plain = setup(null, [task('b', '买菜')]);
    expect(plain.step.panel.value).toEqual({ headline: '建议你先处理「买菜」。', detail: '为「买菜」整理执行清单' });
    localStorage.removeItem(AUTH_TOKEN_KEY);
    const generate = vi.fn<NextStepGenerator>();
    const signedOut = setup(generate, [task('c', '买菜')]);
    await nextTick();
    expect(generate).not.toHaveBeenCalled();
    expect(signedOut.step.panel.value.detail).toBe('为「买菜」整理执行清单');
  });

  it('disables "换个任务" with one open task and wraps around with several', async () => {
    const single = setup(null, [task('a')]);
    expect(single.step.canSwitch.value).toBe(false);
    const several = setup(null, [task('a'), task('b')]);
    several.step.switchTask();
    expect(several.step.target.value?.key).toBe('b');
    several.step.switchTask();
    expect(several.step.target.value?.key).toBe('a');
  });

  it('"帮我执行" writes the request, dispatches it, and brings the main window forward from the today window', async () => {
    const bridge = installFakeNativeBridge('today-floating');
    const heard: unknown[] = [];
    const listener = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('quorvel:dotodo-request', listener);
    const { step } = setup(null, [task('a', '写周报')], true);
    step.execute();
    window.removeEventListener('quorvel:dotodo-request', listener);
    const request = JSON.parse(localStorage.getItem(DOTODO_REQUEST_KEY)!);
    expect(request).toMatchObject({ id: 'dotodo_today_a_1000', entry: 'today_task', task: { title: '写周报', advice: expect.stringContaining('文档提纲') } });
    expect(heard).toEqual([request]);
    expect(bridge.calls).toContainEqual(['invoke', 'focus_main_window', {}]);
  });
});
