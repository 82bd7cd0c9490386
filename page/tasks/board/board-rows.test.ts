import { describe, expect, test } from 'vitest';
import { deriveBoardRow } from './board-rows';
import { at, boardTask, NOW } from './board-test-tasks';
import { dateKey, timeBucket } from './date-key';
import { sourceName } from './source-name';

describe('derived row fields', () => {
  test.each([
    ['open, no subtasks', {}, { completed: false, mineCompleted: false, progress: 0, waitingOthers: false, statusClass: 'wait' }],
    ['done by everyone', { completed: true, allCollaboratorsCompleted: true, mineCompleted: true }, { completed: true, progress: 100, statusClass: 'done' }],
    [
      'done by me, others still working',
      { completed: true, allCollaboratorsCompleted: false, mineCompleted: true, status: '进行中' as const },
      { completed: false, mineCompleted: true, progress: 100, waitingOthers: true, statusClass: 'doing' },
    ],
    ['blocked', { status: '阻塞中' as const }, { statusClass: 'blocked' }],
    ['overdue', { status: '已逾期' as const }, { statusClass: 'overdue' }],
  ])('%s', (_name, overrides, expected) => {
    expect(deriveBoardRow(boardTask(overrides), 0)).toMatchObject(expected);
  });

  test('subtask progress rounds, and a task done by the user shows every subtask done', () => {
    const subtasks = [
      { id: 'a', name: 'a', completed: true },
      { id: 'b', name: 'b', completed: false },
      { id: 'c', name: 'c', completed: false },
    ];
    const open = deriveBoardRow(boardTask({ subtasks }), 0);
    expect([open.completedCount, open.progress, open.progressLabel]).toEqual([1, 33, '33%']);
    const mine = deriveBoardRow(boardTask({ subtasks, mineCompleted: true }), 0);
    expect([mine.completedCount, mine.progressLabel, mine.subtasks.every((subtask) => subtask.completed)]).toEqual([3, '100%', true]);
  });

  test('priority label and class, gantt seeds from the id and the list position', () => {
    const row = deriveBoardRow(boardTask({ id: 'ab', priority: 'high' }), 3);
    // "a" + "b" = 97 + 98 = 195.
    expect(row).toMatchObject({ priorityClass: 'high', priorityLabel: '高', ganttStart: (195 + 33) % 90, ganttSpan: 10 + (198 % 24) });
    const untitled = deriveBoardRow(boardTask({ id: '', title: 'z' }), 0);
    expect([untitled.ganttStart, untitled.ganttSpan]).toEqual([Math.min(122 % 90, 88), 10 + (122 % 24)]);
  });

  test('a gantt start of 89 is clamped to 88', () => {
    // Character codes summing to 89: "Y" (89).
    expect(deriveBoardRow(boardTask({ id: 'Y' }), 0).ganttStart).toBe(88);
  });
});

describe('date keys and time buckets', () => {
  test.each([
    ['today 00:00:00', at(2026, 12, 15, 0, 0, 0), 0, '今天', '今天'],
    ['yesterday 23:59:30', at(2026, 12, 14, 23, 59, 30), -1, '已开始', '已逾期'],
    ['yesterday 00:00', at(2026, 12, 14, 0, 0), -1440, '已开始', '已逾期'],
    ['today 23:59:59', at(2026, 12, 15, 23, 59, 59), 1439, '今天', '今天'],
    ['tomorrow 00:00', at(2026, 12, 16), 1440, '明天', '明天'],
    ['in 2 days', at(2026, 12, 17, 8), 2 * 1440 + 480, '未来7天', '未来7天'],
    ['in 7 days, last minute', at(2026, 12, 22, 23, 59), 7 * 1440 + 1439, '未来7天', '未来7天'],
    ['in 8 days', at(2026, 12, 23), 8 * 1440, '以后', '以后'],
  ])('%s', (_name, seconds, key, startBucket, dueBucket) => {
    const task = boardTask({ startAt: seconds, dueAt: seconds });
    expect(dateKey(task, 'start', NOW)).toBe(key);
    expect(timeBucket(dateKey(task, 'start', NOW), 'start')).toBe(startBucket);
    expect(timeBucket(dateKey(task, 'due', NOW), 'due')).toBe(dueBucket);
  });

  test('missing, zero and negative times have no key and are "未安排"', () => {
    for (const value of [null, 0, -5]) {
      const key = dateKey(boardTask({ createdAt: value }), 'created', NOW);
      expect(key).toBeNull();
      expect(timeBucket(key, 'due')).toBe('未安排');
    }
  });

  test('milliseconds read as the same time', () => {
    expect(dateKey(boardTask({ updatedAt: at(2026, 12, 15, 1) * 1000 }), 'updated', NOW)).toBe(60);
  });

  test.each([
    ['an open task has no completion key', { completed: false, completedAt: at(2026, 12, 15, 1) }, null],
    ['a completed task uses its completion time', { completed: true, completedAt: at(2026, 12, 15, 1) }, 60],
    ['then its due', { completed: true, completedAt: null, dueAt: at(2026, 12, 15, 2) }, 120],
  ])('%s', (_name, overrides, key) => {
    expect(dateKey(boardTask(overrides), 'completed', NOW)).toBe(key);
  });
});

describe('source names', () => {
  test.each([
    ['', '手动创建'],
    ['Manual', '手动创建'],
    ['AI', 'AI 对话'],
    ['ai_对话', 'AI 对话'],
    ['AI-对话-生成', 'AI 对话'],
    ['conversation', 'AI 对话'],
    ['Chat', 'AI 对话'],
    ['对话', 'AI 对话'],
    ['WeChat', '微信'],
    ['lark', '飞书'],
    ['FeiShu', '飞书'],
    ['ding_talk', '钉钉'],
    ['Enterprise WeChat', '企业微信'],
    ['enterprise-wechat', '企业微信'],
    ['browser', '浏览器'],
    ['NOTION', 'Notion'],
    ['task_board', '任务看板'],
    ['微信', '微信'],
    ['Notion', 'Notion'],
    ['Slack', 'Slack'],
  ])('%j reads %s', (source, name) => {
    expect(sourceName(source)).toBe(name);
  });
});
