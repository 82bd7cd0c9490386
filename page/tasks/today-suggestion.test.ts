import { beforeEach, describe, expect, it } from 'vitest';
import { TODAY_NEXT_STEP_CACHE_KEY } from '../foundation/storage-keys';
import type { TodayTask } from './today-task';
import { todayDotodoRequest } from './today-requests';
import {
  localSuggestion,
  nextStepCacheKey,
  nextStepPanelText,
  readNextStepCache,
  storeNextStep,
  targetSubtaskOf,
  textHash,
  type NextStepSuggestion,
} from './today-suggestion';

const task = (fields: Partial<TodayTask> = {}): TodayTask => ({
  key: 'k1',
  id: 'k1',
  isRepeatOccurrence: false,
  templateTodoId: null,
  occurrenceAt: null,
  occurrenceReminderAt: null,
  occurrenceCompletedAt: null,
  occurrenceManualStatus: null,
  isOwner: true,
  name: '写周报',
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
  ...fields,
});

describe('the next step cache key', () => {
  it('hashes like a signed 32-bit Java string hash written in base 36', () => {
    expect(textHash('')).toBe('0');
    expect(textHash('a')).toBe((97).toString(36));
    // "polygenelubricants" hashes to Integer.MIN_VALUE in Java.
    expect(textHash('polygenelubricants')).toBe((2 ** 31).toString(36));
  });

  it('changes when the task is renamed or its target subtask changes, and names task or subtask', () => {
    const before = nextStepCacheKey('2026-06-01', task(), null);
    expect(before).toMatch(/^next_k1_task_[0-9a-z]+$/);
    expect(nextStepCacheKey('2026-06-01', task(), null)).toBe(before);
    expect(nextStepCacheKey('2026-06-01', task({ name: '写月报' }), null)).not.toBe(before);
    expect(nextStepCacheKey('2026-06-02', task(), null)).not.toBe(before);
    const withSubtasks = task({ subtasks: [{ id: 's1', name: '一', completed: true }, { id: 's2', name: '二', completed: false }] });
    expect(targetSubtaskOf(withSubtasks)?.id).toBe('s2');
    expect(nextStepCacheKey('2026-06-01', withSubtasks, targetSubtaskOf(withSubtasks))).toMatch(/^next_k1_s2_/);
  });
});

describe('the local suggestion', () => {
  it.each([
    ['写周报', '', 'document', '为「写周报」生成文档提纲'],
    ['竞品调研', '', 'research', '为「竞品调研」整理资料清单'],
    ['看一下', '转化率下降', 'data', '为「看一下」列原因清单'],
    ['修复登录 bug', '', 'code', '为「修复登录bug」整理排查清单'],
    ['回复客户', '', 'communication', '为「回复客户」写沟通草稿'],
    ['买菜', '', 'general', '为「买菜」整理执行清单'],
    ['', '', 'general', '为「当前任务」整理执行清单'],
    ['一个非常非常长的任务名称超过十二个字', '', 'general', '为「一个非常非常长的任务名称...」整理执行清单'],
  ])('%s / %s is %s', (name, description, type, display) => {
    const suggestion = localSuggestion(task({ name, description }), null, 'key', 5);
    expect(suggestion).toMatchObject({ taskType: type, displayText: display, estimatedMinutes: 25, targetType: 'task', createdAt: 5 });
  });

  it('finds the keyword in the target subtask and names it in the full text', () => {
    const subtask = { id: 's1', name: '整理会议纪要', completed: false };
    const suggestion = localSuggestion(task({ name: '项目A' }), subtask, 'key', 5);
    expect(suggestion.taskType).toBe('document');
    expect(suggestion.targetType).toBe('subtask');
    expect(suggestion.fullText.split('\n')).toEqual([
      '为「项目A」生成一份一/二级文档提纲，覆盖背景目标、核心内容、关键数据、风险问题和下一步计划。',
      '当前优先子任务：「整理会议纪要」。输出时先围绕这个子任务给出第一版可交付内容。',
    ]);
  });

  it('tells the panel cases apart', () => {
    expect(nextStepPanelText(0, null, '').headline).toBe('今天还没有可执行的任务。');
    expect(nextStepPanelText(2, null, '').headline).toBe('今天的任务都处理完了。');
    expect(nextStepPanelText(2, task(), '细节')).toEqual({ headline: '建议你先处理「写周报」。', detail: '细节' });
  });
});

describe('the stored next steps', () => {
  beforeEach(() => localStorage.clear());

  it('keeps the 80 newest by creation time and reads a damaged store as empty', () => {
    localStorage.setItem(TODAY_NEXT_STEP_CACHE_KEY, '{broken');
    expect(readNextStepCache()).toEqual({});
    const make = (index: number): NextStepSuggestion => ({ ...localSuggestion(task(), null, `key${index}`, index), createdAt: index });
    for (let index = 1; index <= 85; index += 1) storeNextStep(make(index));
    const cache = readNextStepCache();
    expect(Object.keys(cache)).toHaveLength(80);
    expect(cache.key1).toBeUndefined();
    expect(cache.key85?.createdAt).toBe(85);
  });

  it('builds the "帮我执行" request from the task and the advice', () => {
    const request = todayDotodoRequest(task({ subtasks: [{ id: 's', name: '列提纲', completed: true }], source: '' }), '建议', 42);
    expect(request).toEqual({
      id: 'dotodo_today_k1_42',
      createdAt: 42,
      entry: 'today_task',
      task: {
        title: '写周报',
        notes: '',
        advice: '建议',
        startAt: 100,
        dueAt: 200,
        priority: 'medium',
        source: '今日任务',
        subtasks: [{ title: '列提纲', completed: true }],
      },
    });
  });
});
