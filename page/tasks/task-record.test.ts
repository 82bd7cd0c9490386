import { describe, expect, it } from 'vitest';
import { createTodoBody, patchTodoBody, priorityFromService, statusFromService, taskFromService, type ServiceTodo } from './task-record';

const now = 1_800_000_000;
const OWNER = 'u-owner';
const FRIEND = 'u-friend';
const todo = (fields: Partial<ServiceTodo>): ServiceTodo => ({
  id: '0f8fad5b-d9cb-469f-a165-70867728950e',
  user_id: OWNER,
  name: '周报',
  start_at: now + 3600,
  due_at: now + 7200,
  created_at: now - 100,
  ...fields,
});
const groups = [{ id: 'g1', name: '客户跟进' }];

describe('status and priority from the service', () => {
  it.each([
    [{ completed: true, manual_status: 'blocked' }, '已完成'],
    [{ occurrence_completed_at: now }, '已完成'],
    [{ manual_status: 'blocked', due_at: now - 10 }, '阻塞中'],
    [{ deleted_at: now, due_at: now - 10 }, '待开始'],
    [{ due_at: now - 10, start_at: now - 100, display_status: 'in_progress' }, '已逾期'],
    [{ display_status: 'in_progress' }, '进行中'],
    [{}, '待开始'],
  ])('%j is %s', (fields, expected) => expect(statusFromService(todo(fields), now)).toBe(expected));
  it.each([['urgent', 'high'], ['high', 'high'], ['low', 'low'], ['medium', 'medium'], [null, 'medium']])('%s is %s', (value, expected) =>
    expect(priorityFromService(value)).toBe(expected),
  );
});

describe('reading conversion', () => {
  it('an owner record keeps its group name, schedule, reminder and live subtasks in order', () => {
    const task = taskFromService(
      todo({
        group_id: 'g1',
        reminder: { method: 'app', remind_at: now + 7200 },
        description: null,
        source: null,
        subtasks: [
          { id: 's2', name: '二', sort_order: 2, completed_at: now },
          { id: 's0', name: '删', sort_order: 0, deleted_at: now },
          { id: 's1', name: '一', sort_order: 1 },
        ],
      }),
      groups,
      OWNER,
      now,
    );
    expect(task).toMatchObject({
      isParticipating: false,
      group: '客户跟进',
      groupId: 'g1',
      startAt: now + 3600,
      dueAt: now + 7200,
      reminderType: 'due',
      notes: '',
      source: 'manual',
      repeatType: 'single',
      completionTotal: 1,
      mineCompleted: false,
      selected: false,
    });
    expect(task.subtasks).toEqual([
      { id: 's1', name: '一', completed: false },
      { id: 's2', name: '二', completed: true },
    ]);
    expect(taskFromService(todo({ group_id: null }), groups, OWNER, now).group).toBe('未分组');
  });

  it('a participant sees the collaborating group and the shared completion', () => {
    const task = taskFromService(
      todo({
        viewer_role: 'participant',
        completed: true,
        group_id: 'g1',
        owner: { nickname: '老板', avatar: 'a.png' },
        participants: [
          { user_id: FRIEND, nickname: '', user: { id: FRIEND, nickname: '小李', avatar: 'b.png' }, completed: true },
          { user: { id: 'u-3' }, completed_at: null },
        ],
      }),
      groups,
      FRIEND,
      now,
    );
    expect(task).toMatchObject({
      isParticipating: true,
      viewerRole: 'participant',
      group: '协作任务',
      groupId: 'collaborating',
      ownerName: '老板',
      participants: ['小李', 'u-3'],
      participantUserIds: [FRIEND, 'u-3'],
      participantAvatars: ['b.png', ''],
      completionDone: 2,
      completionTotal: 3,
      allCollaboratorsCompleted: false,
      ownerCompleted: true,
      completedParticipantUserIds: [FRIEND],
      mineCompleted: true,
    });
  });

  it('an occurrence carries its occurrence data and completion time', () => {
    const task = taskFromService(
      todo({ is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: now, occurrence_reminder_at: now - 60, completed_at: now - 5, occurrence_completed_at: now + 5 }),
      [],
      OWNER,
      now,
    );
    expect(task).toMatchObject({ isRepeatOccurrence: true, templateTodoId: 'tpl', occurrenceAt: now, occurrenceReminderAt: now - 60, completed: true, completedAt: now + 5, status: '已完成' });
  });
});

describe('create and patch bodies', () => {
  it('a create body completes the schedule and drops blank parts', () => {
    const body = createTodoBody(
      '写方案',
      { startAt: now, status: '已完成', rawInput: '  ', notes: '  ', subtasks: [{ title: ' a ' }, { name: '' }], participantUserIds: ['', FRIEND], repeatType: 'daily' },
      'g1',
      now,
    );
    expect(body).toEqual({
      name: '写方案',
      priority: 'medium',
      source: 'manual',
      start_at: now,
      due_at: now + 3600,
      reminder: { method: 'app', remind_at: now + 3600 },
      subtasks: [{ name: 'a' }],
      repeat_rule: { repeat_type: 'daily', repeat_rule: { interval: 1, ends: { type: 'never' } } },
      participant_user_ids: [FRIEND],
      group_id: 'g1',
    });
    expect(createTodoBody('x', { status: '阻塞中', reminderType: 'today-18' }, null, now)).not.toHaveProperty('reminder');
    expect(createTodoBody('x', { status: '阻塞中' }, null, now).manual_status).toBe('blocked');
    expect(createTodoBody('x', { subtasks: [{ title: ' ', name: ' b ' }, { title: 7 as never }, { name: 'c' }] }, null, now).subtasks).toEqual([
      { name: 'b' },
      { name: 'c' },
    ]);
  });

  it('a patch sends only the changed fields, recomputing the schedule and the due reminder', () => {
    const current = taskFromService(todo({}), groups, OWNER, now);
    expect(patchTodoBody({ dueAt: now }, current, groups, now)).toEqual({
      start_at: now + 3600,
      due_at: now + 7200,
      reminder: { method: 'app', remind_at: now + 7200 },
    });
    expect(patchTodoBody({ title: '新', status: '已完成', group: '不存在' }, current, groups, now)).toEqual({ name: '新', group_id: null });
    expect(patchTodoBody({ status: '进行中', group: '客户跟进', reminderType: 'today-18', repeatType: 'single' }, current, groups, now)).toEqual({
      manual_status: 'none',
      group_id: 'g1',
      reminder: null,
      repeat_rule: null,
    });
  });
});
