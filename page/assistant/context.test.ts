import { describe, expect, it } from 'vitest';
import { buildContextMessage, type ContextTask, type DraftContextTask } from './context';
import { userPreferencesFromProfile, workSegments } from './preferences';
import type { TaskRecord } from '../tasks/task-record';
import type { DraftTask } from '../tasks/workspace-store';

// Checked when compiling: the board's tasks and the draft cards are what the workflow is given.
type Accepts<Wanted, Given extends Wanted> = Given;
export type BoardTasksFit = [Accepts<ContextTask, TaskRecord>, Accepts<DraftContextTask, DraftTask>];

const task = (index: number): ContextTask => ({
  id: `t${index}`,
  title: `任务${index}`,
  startAt: index === 0 ? null : Math.floor(new Date(2027, 2, 10, 9, 30).getTime() / 1000),
  dueAt: 0,
  priority: 'high',
  status: '待开始',
  group: '今日任务',
  reminderType: 'due',
  repeatType: 'single',
  source: 'manual',
  notes: '',
  subtasks: Array.from({ length: 10 }, (_, sub) => ({ id: `s${sub}`, name: `子${sub}`, completed: false })),
});

const draft = (index: number, applied: boolean): DraftContextTask => ({
  ...task(index),
  id: `pending_${index}`,
  applied,
  pendingAction: 'update',
  remoteTaskId: 't1',
  originalTask: { id: 't1', title: '旧', startAt: null, dueAt: null, status: '待开始', group: '今日任务' },
});

const jsonLine = (message: string) => JSON.parse(message.split('\n').at(-1)!);

describe('context message', () => {
  it('caps tasks, drafts and subtasks and marks where each comes from', () => {
    const message = buildContextMessage('task', {
      tasks: Array.from({ length: 40 }, (_, index) => task(index)),
      draftTasks: [draft(1, true), draft(2, false), ...Array.from({ length: 40 }, (_, index) => draft(index, false))],
      taskGroups: [],
      preferences: userPreferencesFromProfile(null),
    });
    const lines = message.split('\n');
    expect(lines[0]).toBe('下面是当前任务上下文，分为两个互相独立的数据集。');
    expect(lines).toHaveLength(7);
    const data = jsonLine(message);
    expect(data.persistedTasks).toHaveLength(30);
    expect(data.draftTasks).toHaveLength(30);
    expect(data.persistedTasks[0]).toMatchObject({
      kind: 'persisted',
      storage: 'database',
      applied: true,
      startAt: null,
      startAtText: '未设置',
      startDate: '未设置',
      dueAt: null,
    });
    expect(data.persistedTasks[1]).toMatchObject({ startAtText: '2027年3月10日 09:30', startDate: '2027-03-10' });
    expect(data.persistedTasks[1].subtasks).toHaveLength(8);
    expect(data.draftTasks[0]).toMatchObject({ kind: 'draft', storage: 'right_applied_list', pendingAction: 'update', remoteTaskId: 't1' });
    expect(data.draftTasks[1].storage).toBe('right_draft_list');
    expect(data.draftTasks[0].originalTask).toEqual({ id: 't1', title: '旧', startAt: null, dueAt: null, status: '待开始', group: '今日任务' });
    expect(data.taskFieldSchema.outputTaskFields.group).toEqual(['今日任务']);
    expect(data.taskFieldSchema.fieldLabels.reminderType['30min']).toBe('提前30min');
  });

  it('the general variant has its own lines and the user groups fill the schema', () => {
    const message = buildContextMessage('general', {
      tasks: [],
      draftTasks: [],
      taskGroups: [{ id: 'g1', name: '客户跟进' }],
      preferences: userPreferencesFromProfile(null),
    });
    expect(message.split('\n').slice(0, 3)).toEqual([
      '下面是当前上下文，仅用于理解用户意图和回答问题，不代表必须创建或修改任务。',
      'persistedTasks：已经入库的任务看板数据。',
      'draftTasks：右侧任务列表里的未应用草稿。',
    ]);
    expect(jsonLine(message).taskFieldSchema.outputTaskFields.group).toEqual(['客户跟进']);
  });
});

describe('user preferences', () => {
  it('defaults to weekdays 09:00–18:00 with reminders at the due time', () => {
    const preferences = userPreferencesFromProfile(null);
    expect(preferences.workTimePreference).toMatchObject({
      days: ['周一', '周二', '周三', '周四', '周五'],
      segments: [{ start: '09:00', end: '18:00' }],
      defaultDueTimeWhenOnlyDateIsGiven: '18:00',
      defaultStartTimeWhenUserAsksForAWorkBlock: '09:00',
    });
    expect(preferences.defaultReminderPreference).toMatchObject({ savedValue: 'due', label: '到期提醒', reminderTypeForNewTodos: 'due' });
  });

  it('reads days, segments and the reminder lead from the profile', () => {
    const preferences = userPreferencesFromProfile({
      preferences: { workHours: { days: ['0', '6', '1', 'x'], segments: [{ start: '13:00', end: '17:30' }, { start: '8:30', end: '12:00' }] } },
      notifications: { defaultLeadTime: '1day' },
    });
    expect(preferences.workTimePreference).toMatchObject({
      days: ['周一', '周六', '周日'],
      defaultStartTimeWhenUserAsksForAWorkBlock: '13:00',
      defaultDueTimeWhenOnlyDateIsGiven: '12:00',
    });
    expect(preferences.defaultReminderPreference).toMatchObject({ savedValue: '1day', label: '截止前1天', reminderTypeForNewTodos: '1day' });
    expect(userPreferencesFromProfile({ notifications: { defaultLeadTime: 30 } }).defaultReminderPreference.reminderTypeForNewTodos).toBe('30min');
  });

  it.each([
    [[{ start: '25:00', end: '12:00' }], [{ start: '09:00', end: '12:00' }]],
    [[{ start: '10:00', end: 'late' }], [{ start: '10:00', end: '18:00' }]],
    [[{ start: '19:00', end: '18:00' }, { start: '09:00', end: '09:00' }], []],
    [[], [{ start: '09:00', end: '18:00' }]],
  ])('segments %j are repaired to %j', (segments, expected) => {
    expect(workSegments(segments)).toEqual(expected);
  });

  it('with every segment dropped the defaults stand in', () => {
    const preferences = userPreferencesFromProfile({ preferences: { workHours: { segments: [{ start: '19:00', end: '18:00' }] } } });
    expect(preferences.workTimePreference).toMatchObject({
      segments: [],
      defaultDueTimeWhenOnlyDateIsGiven: '18:00',
      defaultStartTimeWhenUserAsksForAWorkBlock: '09:00',
    });
  });
});
