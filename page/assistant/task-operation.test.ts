import { afterAll, describe, expect, it } from 'vitest';
import {
  cleanTaskTitle,
  normaliseOperation,
  readAiTask,
  readPriority,
  readReminderType,
  readRepeatType,
  readStatus,
} from './task-operation';

// Set before the case tables below compute their local times.
const previousZone = process.env.TZ;
process.env.TZ = 'Asia/Shanghai';
afterAll(() => {
  process.env.TZ = previousZone;
});

// Wednesday 10 March 2027, 08:00.
const now = () => new Date(2027, 2, 10, 8, 0);
const local = (year: number, month: number, day: number, hour = 0, minute = 0) =>
  Math.floor(new Date(year, month - 1, day, hour, minute).getTime() / 1000);

describe('task titles', () => {
  it.each([
    ['后天我要开会', '开会'],
    ['周六下午三点开会', '开会'],
    ['明天下午三点提醒我给张三回电话', '给张三回电话'],
    ['周五六点半吃饭', '吃饭'],
    ['今晚写周报', '写周报'],
    ['下周一前提交方案', '提交方案'],
    ['明天下午3点提交周报，提前30分钟提醒我', '提交周报'],
    ['请帮我把 3月15日 的发布会 加入待办。', '的发布会'],
    ['帮我设个提醒！', '未命名任务'],
    ['  周报  ', '周报'],
  ])('%s → %s', (raw, title) => {
    expect(cleanTaskTitle(raw)).toBe(title);
  });

  it('keeps at most 60 characters', () => {
    expect(Array.from(cleanTaskTitle('写'.repeat(80)))).toHaveLength(60);
  });
});

describe('vocabulary words', () => {
  it.each([
    ['high', 'high'],
    ['高优先级', 'high'],
    ['LOW', 'low'],
    ['低', 'low'],
    ['normal', 'medium'],
    ['', undefined],
  ])('priority %j', (word, expected) => expect(readPriority(word)).toBe(expected));

  it.each([
    ['todo', '待开始'],
    ['draft', '待开始'],
    ['in_progress', '进行中'],
    ['blocked', '阻塞中'],
    ['DONE', '已完成'],
    ['overdue', '已逾期'],
    ['已逾期', '已逾期'],
    ['paused', undefined],
    ['constructor', undefined],
  ])('status %j', (word, expected) => expect(readStatus(word)).toBe(expected));

  it.each([
    ['1week', '1week'],
    ['none', 'due'],
    ['不提醒', 'due'],
    ['到期提醒', 'due'],
    ['10', '10min'],
    ['提前10分钟', '10min'],
    ['提前30min', '30min'],
    ['当天18:00', 'today-18'],
    ['提前一天', '1day'],
    ['截止前1周', '1week'],
    ['提前一月', '1month'],
    ['随便', undefined],
  ])('reminder %j', (word, expected) => expect(readReminderType(word)).toBe(expected));

  it.each([
    ['daily', 'daily'],
    ['每日', 'daily'],
    ['每周', 'weekly'],
    ['monthly', 'monthly'],
    ['每年', 'yearly'],
    ['weekdays', 'workday'],
    ['工作日', 'workday'],
    ['once', 'single'],
    ['', undefined],
  ])('repeat %j', (word, expected) => expect(readRepeatType(word)).toBe(expected));
});

describe('task objects', () => {
  it('reads times as seconds, milliseconds and texts, and completes the schedule', () => {
    expect(readAiTask({ title: '开会', startAt: 1_800_000_000_000 }, now())).toMatchObject({
      startAt: 1_800_000_000,
      dueAt: 1_800_000_000 + 3600,
    });
    expect(readAiTask({ name: '提交周报', due_at: '明天 15:00' }, now())).toMatchObject({
      title: '提交周报',
      startAt: local(2027, 3, 11, 9),
      dueAt: local(2027, 3, 11, 15),
      source: 'AI 对话',
    });
    expect(readAiTask({ title: '整理', startAt: '未设置', dueAt: null }, now())).toMatchObject({
      startAt: local(2027, 3, 10, 9),
      dueAt: local(2027, 3, 10, 18),
    });
  });

  it('reads the field aliases and leaves out what is empty or unknown', () => {
    const task = readAiTask(
      {
        title: '复盘',
        source: '用户',
        description: '写复盘',
        groupName: '内容创作',
        recurrence: '每周',
        reminder: { recurrence: 'daily' },
        status: 'paused',
        reminderType: '随便',
        priority: '',
        subtasks: ['列提纲', { name: '写初稿', completed: true }, { title: ' ' }],
      },
      now(),
    );
    expect(task).toEqual({
      title: '复盘',
      description: '写复盘',
      notes: '写复盘',
      group: '内容创作',
      repeatType: 'weekly',
      source: 'AI 对话',
      subtasks: [
        { title: '列提纲', completed: false },
        { title: '写初稿', completed: true },
      ],
      startAt: local(2027, 3, 10, 9),
      dueAt: local(2027, 3, 10, 18),
    });
  });

  it('a task without a title is dropped', () => {
    expect(readAiTask({ startAt: '明天 09:00' }, now())).toBeNull();
    expect(readAiTask('开会', now())).toBeNull();
  });
});

describe('operations', () => {
  it.each([
    [{ action: 'CREATE_TASK', patch: { title: '开会' } }, { action: 'create', task: expect.objectContaining({ title: '开会' }) }],
    [{ action: 'upsert', task: { title: '开会' } }, { action: 'upsert', task: expect.objectContaining({ title: '开会' }) }],
    [
      { action: 'update_task', target_id: 'pending_1', task: { dueAt: '明天 18:00', source: '用户' } },
      { action: 'update', targetId: 'pending_1', patch: { source: '用户', dueAt: local(2027, 3, 11, 18) } },
    ],
    [{ action: 'update', match_name: '周报' }, { action: 'update', matchTitle: '周报', patch: {} }],
    [{ action: 'delete_task', matchTitle: '周报' }, { action: 'delete', matchTitle: '周报' }],
    [{ action: 'select_task', targetId: 't1' }, { action: 'select', targetId: 't1' }],
    [{ action: 'noop' }, { action: 'noop' }],
    [{ action: 'create', task: { notes: '没有标题' } }, null],
    [{ action: 'archive', targetId: 't1' }, null],
    ['create', null],
  ])('%j', (value, expected) => {
    expect(normaliseOperation(value, now())).toEqual(expected);
  });
});
