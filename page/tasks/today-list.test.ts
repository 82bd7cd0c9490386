import { describe, expect, it } from 'vitest';
import type { ServiceTodo } from './task-record';
import { dayStartMs } from './today-calendar';
import { applyTodoCacheEvent, applyTodoRecord, missingFromAnswer, rereadTodoCache } from './today-list';
import { todayTaskFromService, type TodayTask } from './today-task';

const dayStart = dayStartMs('2026-06-01');
const at = (hour: number) => dayStart / 1000 + hour * 3600;
const context = { dayStart, userId: 'me' };
const todo = (id: string, fields: Partial<ServiceTodo> = {}): ServiceTodo => ({ id, name: id, user_id: 'me', start_at: at(9), due_at: at(10), ...fields });
const listOf = (...todos: ServiceTodo[]): TodayTask[] => todos.map((item) => todayTaskFromService(item, 'me'));
const names = (list: TodayTask[]) => list.map((task) => task.key);

describe('the today list follows the to-do cache', () => {
  it('replaces by key, appends, and drops records that leave the day', () => {
    let list = listOf(todo('a'), todo('b'));
    list = applyTodoRecord(list, todo('a', { name: '改名' }), context);
    list = applyTodoRecord(list, todo('c'), context);
    expect(list.map((task) => task.name)).toEqual(['改名', 'b', 'c']);
    expect(names(applyTodoRecord(list, todo('b', { start_at: at(30), due_at: at(31) }), context))).toEqual(['a', 'c']);
    expect(names(applyTodoRecord(list, todo('b', { deleted_at: 9 }), context))).toEqual(['a', 'c']);
  });

  it('lets a repeating template remove its plain task but not its occurrences', () => {
    const occurrence = todo('o1', { is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: at(9) });
    const list = listOf(todo('tpl'), occurrence);
    expect(names(applyTodoRecord(list, todo('tpl', { repeat_rule_id: 'r' }), context))).toEqual([`tpl:${at(9)}`]);
  });

  it('keeps local tasks through a re-read and drops tasks the cache no longer shows', () => {
    const list = [...listOf(todo('gone'), todo('kept')), ...listOf(todo('todo_sample'))];
    expect(names(rereadTodoCache(list, [todo('kept'), todo('new')], context))).toEqual(['kept', 'todo_sample', 'new']);
  });

  it('a re-read keeps every task that says the same as the same object', () => {
    const list = listOf(todo('a', { subtasks: [{ id: 's', name: '子任务' }] }), todo('b'), todo('c'));
    const next = rereadTodoCache(list, [
      todo('a', { subtasks: [{ id: 's', name: '子任务' }] }),
      todo('b', { name: '改名' }),
      todo('c', { subtasks: [{ id: 's', name: '新子任务' }] }),
    ], context);
    expect(next.map((task, index) => task === list[index])).toEqual([true, false, false]);
    expect(next.map((task) => task.name)).toEqual(['a', '改名', 'c']);
    expect(next[2]!.subtasks.map((subtask) => subtask.name)).toEqual(['新子任务']);
  });

  it.each<[string, unknown, string[]]>([
    ['clear empties the list', { type: 'clear', todos: [], deletedIds: [] }, []],
    ['deleted ids remove by key, id or template', { type: 'batch', todos: [], deletedIds: ['a', 'tpl'] }, ['b']],
    ['a remove names its task in todoId', { type: 'remove', todoId: 'b', todos: [], deletedIds: [] }, ['a', `tpl:${at(9)}`]],
    ['records of the event are applied', { type: 'upsert', todo: todo('c'), todos: [todo('d')], deletedIds: [] }, ['a', 'b', `tpl:${at(9)}`, 'c', 'd']],
    ['a malformed event changes nothing', { type: 'batch', todos: 'x', deletedIds: 5, todo: { name: 'no id' } }, ['a', 'b', `tpl:${at(9)}`]],
    ['no event at all changes nothing', null, ['a', 'b', `tpl:${at(9)}`]],
  ])('%s', (_name, event, expected) => {
    const list = listOf(todo('a'), todo('b'), todo('o', { is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: at(9) }));
    expect(names(applyTodoCacheEvent(list, event as never, context))).toEqual(expected);
  });

  it('names the cached records of the day that the service no longer answers', () => {
    const cached = [todo('a'), todo('b'), todo('tomorrow', { start_at: at(30), due_at: at(31) })];
    expect(missingFromAnswer(cached, [todo('a')], dayStart)).toEqual(['b']);
  });
});
