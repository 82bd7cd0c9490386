import { describe, expect, test } from 'vitest';
import { NOW, USER, serviceTodo } from '../../test-support/board-fixture';
import { taskFromService, type TaskRecord } from '../task-record';
import { atHourOfDay } from '../schedule-rule';
import {
  existingTaskSave,
  executeGate,
  formFromTask,
  groupChoices,
  newTaskForm,
  newTaskSave,
  sourceText,
  tidyForm,
} from './detail-form';

const stored = (fields: Parameters<typeof serviceTodo>[1] = {}): TaskRecord => taskFromService(serviceTodo(1, fields), [], USER, NOW);

describe('opening the form', () => {
  test('a new task: today 09:00 to 18:00, the given group or the first known one', () => {
    const form = newTaskForm('', ['协作任务', '工作', '生活'], NOW);
    expect(form).toMatchObject({ title: '新建任务', startAt: atHourOfDay(NOW, 9), dueAt: atHourOfDay(NOW, 18), group: '工作', subtasks: [] });
    expect(newTaskForm('生活', ['工作'], NOW).group).toBe('生活');
    expect(newTaskForm('', [], NOW).group).toBe('');
  });

  test('a stored task is copied, not shared', () => {
    const task = stored({ subtasks: [{ id: 's1', name: '一', sort_order: 0 }] });
    const form = formFromTask(task);
    form.subtasks[0]!.name = '改';
    form.participants.push('某人');
    expect([task.subtasks[0]!.name, task.participants]).toEqual(['一', []]);
  });

  test('the group list never offers 协作任务', () => {
    expect(groupChoices(['工作', ' 协作任务 ', '', '工作', '生活'])).toEqual(['工作', '生活']);
  });

  test.each([
    [null, '手动新建'],
    [{ source: 'ai' }, 'AI 对话'],
    [{ source: 'manual' }, '手动创建'],
    [{ source: 'feishu' }, '飞书'],
  ])('任务来源 of %j reads %s', (task, text) => {
    expect(sourceText(task)).toBe(text);
  });
});

describe('saving', () => {
  test('trims the title, notes and subtasks; an empty title is 新建任务; a due before the start moves', () => {
    const tidy = tidyForm({ ...newTaskForm('', [], NOW), title: '   ', notes: '  备注 ', startAt: NOW, dueAt: NOW - 10, subtasks: [
      { id: 'a', name: ' 一 ', completed: false },
      { id: 'b', name: '  ', completed: true },
    ] }, NOW);
    expect(tidy).toMatchObject({ title: '新建任务', notes: '备注', startAt: NOW, dueAt: NOW + 3600, subtasks: [{ id: 'a', name: '一', completed: false }] });
  });

  test('a stored task: the clock decides the status unless blocked; a participating task keeps its group', () => {
    const task = stored({ start_at: NOW - 7200, due_at: NOW - 3600 });
    const { changes } = existingTaskSave({ ...formFromTask(task), status: '待开始', dueAt: NOW + 60, group: ' 工作 ' }, task, NOW);
    expect(changes).toMatchObject({ status: '进行中', group: '工作', expanded: true });
    const blocked = existingTaskSave({ ...formFromTask(task), status: '阻塞中' }, task, NOW).changes;
    expect(blocked.status).toBe('阻塞中');
    const participating = { ...task, isParticipating: true };
    expect('group' in existingTaskSave({ ...formFromTask(participating), group: '协作任务' }, participating, NOW).changes).toBe(false);
  });

  test('a new task: source manual, subtasks as titles, no empty group', () => {
    const { title, fields } = newTaskSave({ ...newTaskForm('', [], NOW), title: ' 写周报 ', subtasks: [{ id: 'a', name: ' 汇总 ', completed: false }] }, NOW);
    expect(title).toBe('写周报');
    expect(fields).toMatchObject({ source: 'manual', subtasks: [{ title: '汇总' }], expanded: true });
    expect('group' in fields).toBe(false);
  });
});

describe('帮我执行', () => {
  test.each([
    ['a stored task', '10000000-0000-4000-8000-000000000001', false, { enabled: true, hint: '帮我执行' }],
    ['variant digit 7 is not a service id', '10000000-0000-4000-7000-000000000001', false, { enabled: false, hint: '任务入库后才能执行' }],
    ['a local id', 'pending_abcd1234', false, { enabled: false, hint: '任务入库后才能执行' }],
    ['a new task', null, false, { enabled: false, hint: '任务保存入库后才能执行', refusal: '请先保存任务后再执行' }],
    ['the assistant busy', '10000000-0000-4000-8000-000000000001', true, { enabled: false, hint: 'AI 正在处理上一轮对话', refusal: 'AI 正在处理上一轮对话，请稍后再试' }],
  ])('%s', (_case, id, busy, expected) => {
    expect(executeGate(id, busy)).toMatchObject(expected);
  });
});
