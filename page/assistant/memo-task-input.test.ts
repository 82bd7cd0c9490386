import { describe, expect, test } from 'vitest';
import { memoTasksDisplay, memoTasksInput, memoTasksTabLabel } from './memo-task-input';

describe('memos to tasks', () => {
  const memos = [
    { id: 'm1', title: '买牛奶', content: '' },
    { id: 'm2', title: '', content: '周五  前 交 报销单' },
  ];

  test('one block per memo after the instruction lines', () => {
    const input = memoTasksInput(memos);
    expect(input.startsWith('请把下面每条备忘录分别转换成一条独立任务。\n')).toBe(true);
    expect(input.split('\n\n').slice(1)).toEqual(['备忘录 1\n标题：买牛奶\n内容：无正文', '备忘录 2\n标题：备忘录 2\n内容：周五  前 交 报销单']);
  });

  test.each([
    [[{ id: 'm1', title: '买牛奶', content: '' }], '我有一条备忘录，内容是「买牛奶」，帮我创建一条 todo'],
    [
      [
        { id: 'm1', title: '买牛奶', content: '' },
        { id: 'm2', title: '', content: '周五  前 交 报销单' },
      ],
      '我有2条备忘录，内容分别是：1. 买牛奶；2. 周五 前 交 报销单，帮我创建 todo',
    ],
  ])('the chat shows %j as %j', (list, display) => {
    expect(memoTasksDisplay(list)).toBe(display);
  });

  test('the tab is named after the first memo', () => {
    expect(memoTasksTabLabel(memos)).toBe('买牛奶');
    expect(memoTasksTabLabel([{ id: 'm', title: '', content: 'x' }])).toBe('备忘录创建任务');
  });
});
