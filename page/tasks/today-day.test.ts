import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./todo-api', () => ({
  listTodayTodos: vi.fn(),
  completeTodo: vi.fn(),
  uncompleteTodo: vi.fn(),
  completeRepeatOccurrence: vi.fn(),
  uncompleteRepeatOccurrence: vi.fn(),
  patchSubtask: vi.fn(),
  patchTodo: vi.fn(),
}));
vi.mock('../foundation/analytics/analytics-events', () => ({
  reportPageLoadFailed: vi.fn(),
  reportTaskCompleted: vi.fn(),
  reportTaskFieldModified: vi.fn(),
}));

import { reportPageLoadFailed, reportTaskCompleted } from '../foundation/analytics/analytics-events';
import { ApiError } from '../foundation/api-error';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY } from '../foundation/storage-keys';
import type { ServiceTodo } from './task-record';
import { completeRepeatOccurrence, completeTodo, listTodayTodos, patchSubtask } from './todo-api';
import { dayStartMs, todayDate } from './today-calendar';
import { useTodayDay } from './today-day';
import { sampleDay } from './today-snapshot';

const NOW = Date.now();
const DAY_START = dayStartMs(todayDate(NOW)) / 1000;
const at = (hour: number) => DAY_START + hour * 3600;
const CACHE_KEY = 'quorvel-tandel.todo-cache.v2.u1';
const todo = (id: string, fields: Partial<ServiceTodo> = {}): ServiceTodo => ({ id, name: id, user_id: 'u1', start_at: at(9), due_at: at(10), ...fields });
const occurrence = todo('occ', { is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: at(9), repeat_rule_id: 'r' });

function signIn(): void {
  localStorage.setItem(AUTH_TOKEN_KEY, 'token');
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 'token', user: { id: 'u1' } }));
}

function makeDay(sample = false) {
  const notices: string[] = [];
  const day = useTodayDay({ initialTasks: sample ? sampleDay(todayDate(NOW), NOW).tasks : [], sample, onChange: () => {}, notify: (text) => notices.push(text) });
  return { day, notices };
}

beforeEach(() => {
  localStorage.clear();
  vi.clearAllMocks();
  signIn();
});

describe('loading the day', () => {
  it('takes the answer into the cache and the list, dropping cached records the service no longer has', async () => {
    localStorage.setItem(CACHE_KEY, JSON.stringify([todo('stale'), todo('kept')]));
    vi.mocked(listTodayTodos).mockResolvedValue({ items: [todo('kept', { name: '新名字' }), todo('new'), occurrence] });
    const { day } = makeDay();
    await day.loadDay();
    expect(listTodayTodos).toHaveBeenCalledWith(String(DAY_START));
    expect(day.tasks.value.map((task) => [task.key, task.name])).toEqual([
      ['kept', '新名字'],
      ['new', 'new'],
      [`tpl:${at(9)}`, 'occ'],
    ]);
    const cached = JSON.parse(localStorage.getItem(CACHE_KEY)!) as ServiceTodo[];
    expect(cached.map((record) => record.id).sort()).toEqual(['kept', 'new', 'occ']);
  });

  it('after a failure keeps the list, drops the sample day and reports the failure', async () => {
    vi.mocked(listTodayTodos).mockRejectedValue(new Error(''));
    const { day, notices } = makeDay(true);
    await day.loadDay();
    expect(day.tasks.value).toEqual([]);
    expect(day.sample.value).toBe(false);
    expect(notices).toEqual(['今日任务加载失败']);
    expect(reportPageLoadFailed).toHaveBeenCalledWith(expect.anything(), expect.objectContaining({ page: 'today_task', errorCode: 'LOAD_FAILED', errorMessage: '今日任务加载失败' }));
  });

  it('lets a newer load win over an older one that answers late', async () => {
    let answerFirst: (value: unknown) => void = () => {};
    vi.mocked(listTodayTodos)
      .mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve as never)))
      .mockResolvedValueOnce({ items: [todo('fresh')] });
    const { day } = makeDay();
    const first = day.loadDay();
    await day.loadDay();
    answerFirst({ items: [todo('old')] });
    await first;
    expect(day.tasks.value.map((task) => task.key)).toEqual(['fresh']);
  });

  it('drops an answer that the cache has overtaken and asks again', async () => {
    let answerFirst: (value: unknown) => void = () => {};
    vi.mocked(listTodayTodos)
      .mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve as never)))
      .mockResolvedValueOnce({ items: [todo('a', { completed: true })] });
    const { day } = makeDay();
    const pending = day.loadDay();
    // Another window completes the task while the service is still answering.
    day.applyCacheEvent({ type: 'upsert', todo: todo('a', { completed: true }), todos: [], deletedIds: [], source: 'today-memo' });
    answerFirst({ items: [todo('a')] });
    await pending;
    expect(listTodayTodos).toHaveBeenCalledTimes(2);
    expect(day.tasks.value.map((task) => task.completed)).toEqual([true]);
    expect((JSON.parse(localStorage.getItem(CACHE_KEY)!) as ServiceTodo[])[0]!.completed).toBe(true);
  });
});

describe('task actions', () => {
  async function loaded(...records: ServiceTodo[]) {
    vi.mocked(listTodayTodos).mockResolvedValue({ items: records });
    const made = makeDay();
    await made.day.loadDay();
    return made;
  }

  it('completes at once and restores the task when the service refuses', async () => {
    const { day, notices } = await loaded(todo('a'));
    let fail: (error: unknown) => void = () => {};
    vi.mocked(completeTodo).mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)));
    const pending = day.toggleCompletion('a');
    expect(day.tasks.value[0]!.completed).toBe(true);
    fail(new Error('boom'));
    await pending;
    expect(day.tasks.value[0]!.completed).toBe(false);
    expect(notices).toEqual(['任务状态保存失败']);
    expect(reportTaskCompleted).not.toHaveBeenCalled();
  });

  it('takes the answer of a completion and reports it', async () => {
    const { day } = await loaded(todo('a'));
    vi.mocked(completeTodo).mockResolvedValue(todo('a', { completed: true, completed_at: at(9) }));
    await day.toggleCompletion('a');
    expect(completeTodo).toHaveBeenCalledWith('a');
    expect(day.tasks.value[0]!.completed).toBe(true);
    expect(reportTaskCompleted).toHaveBeenCalledTimes(1);
    expect((JSON.parse(localStorage.getItem(CACHE_KEY)!) as ServiceTodo[]).find((record) => record.id === 'a')?.completed).toBe(true);
  });

  it('drops an occurrence the service says no longer exists instead of restoring it', async () => {
    const { day, notices } = await loaded(occurrence, todo('b'));
    vi.mocked(completeRepeatOccurrence).mockRejectedValue(new ApiError('REPEAT_OCCURRENCE_UNAVAILABLE', 409, 409, 'REPEAT_OCCURRENCE_UNAVAILABLE'));
    vi.mocked(listTodayTodos).mockResolvedValue({ items: [todo('b')] });
    await day.toggleCompletion(`tpl:${at(9)}`);
    expect(completeRepeatOccurrence).toHaveBeenCalledWith('tpl', at(9));
    expect(day.tasks.value.map((task) => task.key)).toEqual(['b']);
    expect((JSON.parse(localStorage.getItem(CACHE_KEY)!) as ServiceTodo[]).map((record) => record.id)).toEqual(['b']);
    expect(notices).toEqual([]);
  });

  it('ignores the completion of an occurrence of a task the user does not own', async () => {
    const { day } = await loaded({ ...occurrence, user_id: 'someone else', viewer_role: 'participant' });
    await day.toggleCompletion(`tpl:${at(9)}`);
    expect(completeRepeatOccurrence).not.toHaveBeenCalled();
    expect(day.tasks.value[0]!.completed).toBe(false);
  });

  it('renames a subtask at once, ignores a blank name and restores the old name on failure', async () => {
    const { day, notices } = await loaded(todo('a', { subtasks: [{ id: 's1', name: '旧名' }] }));
    await day.renameSubtask('a', 's1', '   ');
    expect(patchSubtask).not.toHaveBeenCalled();
    vi.mocked(patchSubtask).mockRejectedValue(new Error('x'));
    const pending = day.renameSubtask('a', 's1', '新名');
    expect(day.tasks.value[0]!.subtasks[0]!.name).toBe('新名');
    await pending;
    expect(day.tasks.value[0]!.subtasks[0]!.name).toBe('旧名');
    expect(notices).toEqual(['子任务保存失败']);
  });

  it('resets the next-step index when a completion is toggled', async () => {
    const { day } = await loaded(todo('a'), todo('b'));
    day.nextStepIndex.value = 1;
    vi.mocked(completeTodo).mockResolvedValue(todo('a', { completed: true }));
    await day.toggleCompletion('a');
    expect(day.nextStepIndex.value).toBe(0);
  });
});
