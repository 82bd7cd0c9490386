import { describe, expect, it } from 'vitest';
import { applyReviewDisplay, buildApplyReviewText, buildExecuteRequestText, executeRequestDisplay } from './forced-inputs';

describe('execute request', () => {
  it('writes the present fields in order and numbers every subtask', () => {
    const text = buildExecuteRequestText({
      title: '写周报',
      label: '提前30min',
      time: '',
      startAt: 0,
      dueAt: '明天 18:00',
      priority: 'high',
      status: null,
      group: '今日任务',
      notes: '  ',
      advice: '为「写周报」生成文档提纲',
      subtasks: [{ title: '列数据', completed: true }, { title: ' ' }, { name: '写总结', completed: false }],
    });
    expect(text.split('\n')).toEqual([
      '帮我执行这个任务：写周报',
      '执行边界：这是 dotodo 执行请求，不是创建、应用或入库任务；请不要声称任务已入库、已应用或生成任务 ID。',
      '提醒类型：提前30min',
      '开始时间：0',
      '结束时间：明天 18:00',
      '优先级：high',
      '分组：今日任务',
      '当前建议：为「写周报」生成文档提纲',
      '子任务：',
      '1. [已完成] 列数据',
      '3. [未完成] 写总结',
    ]);
  });

  it('an untitled task is named as such', () => {
    expect(buildExecuteRequestText({}).split('\n')[0]).toBe('帮我执行这个任务：未命名任务');
    expect(executeRequestDisplay({ title: '复盘' })).toBe('帮我做一下这个任务，复盘');
  });
});

describe('apply review request', () => {
  it('one card names its action and title; missing texts are empty and missing times null', () => {
    const text = buildApplyReviewText([{ action: 'update', id: 't1', title: '开会', startAt: 100, subtasks: [{ title: '议程', completed: null }] }]);
    const [display, instruction, json] = text.split('\n');
    expect(display).toBe('帮我应用修改「开会」任务');
    expect(instruction).toBe('这是用户点击应用按钮后的事后检查请求；任务已经按现有应用逻辑入库或删除，请只检查时间冲突、时间过近、疑似重复或缺少时间，并给出提醒。');
    expect(JSON.parse(json!)).toEqual({
      appliedTasks: [
        {
          action: 'update',
          actionLabel: '修改',
          id: 't1',
          draftId: '',
          remoteTaskId: '',
          title: '开会',
          startAt: 100,
          dueAt: null,
          priority: '',
          status: '',
          group: '',
          reminderType: '',
          repeatType: '',
          source: '',
          notes: '',
          subtasks: [{ name: '议程', completed: false }],
        },
      ],
    });
  });

  it('several cards are counted', () => {
    expect(applyReviewDisplay([{ action: 'create' }, { action: 'delete' }])).toBe('帮我应用这 2 个任务');
  });
});
