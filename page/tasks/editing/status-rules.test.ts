import { describe, expect, test } from 'vitest';
import type { TaskStatus } from '../task-vocabulary';
import {
  PreBlockStatuses,
  blockedToggle,
  scheduleStatus,
  statusButtonHint,
  statusButtonPress,
  statusStep,
  timeBasedStatus,
  type RuleSubject,
} from './status-rules';

const NOW = 1_900_000_000;
const task = (fields: Partial<RuleSubject> = {}): RuleSubject => ({
  id: 't1',
  status: '待开始',
  completed: false,
  startAt: NOW + 3600,
  dueAt: NOW + 7200,
  isParticipating: false,
  ...fields,
});

describe('the time-based status', () => {
  test.each([
    ['due in the past', task({ startAt: NOW - 7200, dueAt: NOW - 60 }), '已逾期'],
    ['between start and due', task({ startAt: NOW - 60, dueAt: NOW + 60 }), '进行中'],
    ['start at this very second', task({ startAt: NOW, dueAt: NOW + 60 }), '进行中'],
    ['both ahead', task(), '待开始'],
    ['no times at all', task({ startAt: null, dueAt: null }), '待开始'],
    ['blocked, past due', task({ status: '阻塞中', dueAt: NOW - 60 }), null],
    ['completed flag, past due', task({ completed: true, dueAt: NOW - 60 }), null],
    ['status 已完成, past due', task({ status: '已完成', dueAt: NOW - 60 }), null],
  ])('%s', (_case, subject, expected) => {
    expect(timeBasedStatus(subject, NOW)).toBe(expected);
  });

  test('a due one minute ago makes a waiting task overdue', () => {
    expect(scheduleStatus(NOW - 3600, NOW - 60, NOW)).toBe('已逾期');
  });
});

describe('the status rule', () => {
  test.each<[string, RuleSubject, TaskStatus, ReturnType<typeof statusStep>]>([
    ['a participating task refuses anything but completion', task({ isParticipating: true }), '进行中', { kind: 'refuse', text: '参与任务只能设置完成状态' }],
    ['a participating task may complete', task({ isParticipating: true }), '已完成', { kind: 'complete' }],
    ['completing an open task', task(), '已完成', { kind: 'complete' }],
    ['已完成 on a completed task is patched', task({ completed: true, status: '已完成' }), '已完成', { kind: 'patch', status: '已完成' }],
    ['another status on a completed task is patched', task({ completed: true, status: '已完成' }), '进行中', { kind: 'patch', status: '进行中' }],
    ['an open task is set', task(), '阻塞中', { kind: 'set', status: '阻塞中' }],
  ])('%s', (_case, subject, next, expected) => {
    expect(statusStep(subject, next, new PreBlockStatuses())).toEqual(expected);
  });

  test('only waiting, in-progress and overdue are remembered before blocking or completing', () => {
    const memory = new PreBlockStatuses();
    statusStep(task({ id: 'a', status: '进行中' }), '阻塞中', memory);
    statusStep(task({ id: 'b', status: '已逾期' }), '已完成', memory);
    statusStep(task({ id: 'c', status: '阻塞中' }), '已完成', memory);
    statusStep(task({ id: 'd', status: '待开始' }), '进行中', memory);
    expect(['a', 'b', 'c', 'd'].map((id) => memory.recall(id))).toEqual(['进行中', '已逾期', undefined, undefined]);
  });
});

describe('the blocked toggle', () => {
  test('blocking an in-progress task and unblocking it gives 进行中 back, even once overdue', () => {
    const memory = new PreBlockStatuses();
    const running = task({ status: '进行中', startAt: NOW - 60, dueAt: NOW + 60 });
    const blocked = blockedToggle(running, memory, NOW);
    expect(blocked).toEqual({ kind: 'set', status: '阻塞中', text: '已标记为阻塞中' });
    if (blocked.kind === 'set') statusStep(running, blocked.status, memory);
    const later = NOW + 3600;
    expect(blockedToggle({ ...running, status: '阻塞中' }, memory, later)).toEqual({ kind: 'set', status: '进行中', text: '已按时间恢复为进行中' });
  });

  test.each<[string, RuleSubject, ReturnType<typeof blockedToggle>]>([
    ['never blocked through the board: its time-based status', task({ status: '阻塞中', dueAt: NOW - 60 }), { kind: 'set', status: '已逾期', text: '已按时间恢复为已逾期' }],
    ['participating', task({ isParticipating: true }), { kind: 'refuse', text: '参与任务不能修改状态，只能设置完成' }],
    ['completed but not blocked', task({ completed: true, status: '已完成' }), { kind: 'set', status: '阻塞中', text: '已标记为阻塞中' }],
  ])('%s', (_case, subject, expected) => {
    expect(blockedToggle(subject, new PreBlockStatuses(), NOW)).toEqual(expected);
  });
});

describe('the detail editor status button', () => {
  test.each<[TaskStatus, boolean, string]>([
    ['待开始', true, '参与任务状态只读'],
    ['阻塞中', false, '点击按时间恢复任务状态'],
    ['已完成', false, '已完成状态由任务完成勾选控制'],
    ['进行中', false, '点击标记为阻塞中'],
  ])('%s (participating %s) hints %s', (status, participating, hint) => {
    expect(statusButtonHint(status, participating)).toBe(hint);
  });

  test.each([
    ['participating', { status: '待开始' as TaskStatus }, true, { kind: 'refuse', text: '参与任务不能修改状态，只能设置完成' }],
    ['completed', { status: '已完成' as TaskStatus }, false, { kind: 'refuse', text: '已完成状态由任务完成勾选控制' }],
    ['blocked with a past due', { status: '阻塞中' as TaskStatus, dueAt: NOW - 1 }, false, { kind: 'set', status: '已逾期', text: '已按时间恢复为已逾期' }],
    ['waiting', { status: '待开始' as TaskStatus }, false, { kind: 'set', status: '阻塞中', text: '已标记为阻塞中' }],
  ])('%s', (_case, fields, participating, expected) => {
    expect(statusButtonPress({ startAt: NOW + 10, dueAt: NOW + 20, ...fields }, participating, NOW)).toEqual(expected);
  });
});
