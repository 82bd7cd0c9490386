import { describe, expect, it } from 'vitest';
import { FRIEND, NOW, OTHER, USER, boardFixture, serviceTodo } from '../../test-support/board-fixture';
import { serviceId } from '../../test-support/recording-board-service';
import { taskFromService, type ServiceTodo } from '../task-record';
import { readCachedTodos, writeCachedTodos } from '../todo-cache';
import { sharedCompletion } from './task-completion';

const T1 = serviceId('T', 1);
const T5 = serviceId('T', 5);
const O1 = serviceId('O', 1);
const AT = NOW + 86_400;

const shared = (fields: Partial<ServiceTodo>, userId: string) => taskFromService(serviceTodo(1, fields), [], userId, NOW);

describe('shared completion', () => {
  const ownerAndOneOfTwoDone = {
    completed: true,
    participants: [{ user_id: FRIEND, completed: true }, { user_id: OTHER }],
  };
  it.each([
    ['the participant reopens 2 of 3 done', shared(ownerAndOneOfTwoDone, FRIEND), false, false, { completionDone: 1, completionTotal: 3, allCollaboratorsCompleted: false, mineCompleted: false, completed: false }],
    ['the other participant completes 2 of 3', shared(ownerAndOneOfTwoDone, OTHER), true, false, { completionDone: 3, completionTotal: 3, allCollaboratorsCompleted: true, mineCompleted: true, completed: false }],
    ['an owner alone completes', shared({}, USER), true, true, { completionDone: 1, completionTotal: 1, allCollaboratorsCompleted: true, completed: true, status: '已完成', completedAt: NOW }],
    ['an owner completes twice', shared({ completed: true }, USER), true, true, { completionDone: 1, completionTotal: 1, completed: true }],
    ['an owner reopens twice', shared({}, USER), false, true, { completionDone: 0, completed: false, status: '待开始', completedAt: null }],
    ['an owner reopens a blocked task', shared({ manual_status: 'blocked' }, USER), false, true, { status: '阻塞中' }],
  ])('%s', (_name, task, done, isOwner, expected) => {
    expect(sharedCompletion(task, done, isOwner, NOW)).toMatchObject(expected);
  });

  it('counts from the participants when the task carries no counts', () => {
    const task = { ...shared({ participants: [{ user_id: FRIEND }] }, USER), completionTotal: Number.NaN, completionDone: Number.NaN };
    expect(sharedCompletion(task, true, true, NOW)).toMatchObject({ completionDone: 1, completionTotal: 2, allCollaboratorsCompleted: false });
  });
});

const repeating = {
  repeat_rule_id: 'rule',
  repeat_rule: { repeat_type: 'daily', repeat_rule: { interval: 1 } },
};
const occurrenceOf = (id: string, fields: Partial<ServiceTodo> = {}): ServiceTodo =>
  serviceTodo(5, { ...repeating, ...fields, next_repeat_occurrence: { id, name: '每日站会', is_repeat_occurrence: true, template_todo_id: T5, occurrence_at: AT, start_at: AT, due_at: AT + 1800 } });

describe('completeTask', () => {
  it('completes a plain task on the service, caches the answer and reports it', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    expect(await board.controller.completeTask(T1, true)).toBe(true);
    expect(board.service.requests).toEqual(['POST /todos/T1/complete']);
    expect(board.task(1)).toMatchObject({ completed: true, status: '已完成', completedAt: NOW, mineCompleted: true });
    expect(readCachedTodos()[0]).toMatchObject({ id: T1, completed: true });
    expect(board.reports).toEqual(['task_completed T1']);
  });

  it('completes an occurrence through its template, patches the cached occurrence and runs a full load', async () => {
    const board = boardFixture({ todos: [occurrenceOf(O1)] });
    const row = board.task(5)!;
    expect(row).toMatchObject({ id: O1, isRepeatOccurrence: true, occurrenceAt: AT });
    writeCachedTodos([...readCachedTodos(), { ...row, id: O1, name: '每日站会', is_repeat_occurrence: true, template_todo_id: T5, occurrence_at: AT } as unknown as ServiceTodo]);
    await board.controller.completeTask(O1, true);
    expect(board.service.requests).toEqual([`POST /todos/T5/repeat-occurrences/${AT}/complete`, 'GET /todos (full load)']);
    const cached = readCachedTodos().find((todo) => todo.is_repeat_occurrence === true && todo.occurrence_at === AT);
    expect(cached).toMatchObject({ completed: true, occurrence_completed_at: 5 });
    expect(board.reports).toEqual(['task_completed O1']);
  });

  it.each<[string, ServiceTodo, string, string]>([
    ['a repeating template', serviceTodo(5, repeating), T5, '循环任务请在今日任务中操作具体周期'],
    ['an occurrence for a participant', occurrenceOf(O1, { user_id: OTHER, participants: [{ user_id: USER }] }), O1, '循环任务实例仅创建者可修改完成状态'],
    ['a task of someone else', serviceTodo(1, { user_id: OTHER }), T1, '无权操作该任务'],
  ])('refuses %s and sends nothing', async (_name, todo, id, text) => {
    const board = boardFixture({ todos: [todo] });
    const before = JSON.stringify(board.store.tasks);
    expect(await board.controller.completeTask(id, true)).toBe(false);
    expect(board.store.taskBoardRemoteError).toBe(text);
    expect(JSON.stringify(board.store.tasks)).toBe(before);
    expect(board.service.requests).toEqual([]);
  });

  it('keeps a local task completed on the board and says it cannot be sent', async () => {
    const board = boardFixture();
    board.store.tasks.push({ ...shared({}, USER), id: 'pending_local01', ownerUserId: USER });
    await board.controller.completeTask('pending_local01', true);
    expect(board.store.tasks[0]!.completed).toBe(true);
    expect(board.store.taskBoardRemoteError).toBe('任务不是后端数据，无法更新完成状态');
    expect(board.service.requests).toEqual([]);
  });

  it('keeps the change when the service refuses it and shows why', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    board.service.refuse.add('POST /todos/T1/complete');
    await board.controller.completeTask(T1, true);
    expect(board.task(1)!.completed).toBe(true);
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 POST /todos/T1/complete');
    expect(board.reports).toEqual([]);
  });
});
