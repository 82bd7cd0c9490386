import { describe, expect, test } from 'vitest';
import { taskFromService } from '../tasks/task-record';
import { NOW, serviceTodo, USER } from '../test-support/board-fixture';
import { draftFromAiTask, isQuestionTitle, mergeOperations } from './chat-drafts';
import type { AiTask, TaskOperation } from './task-operation';

const aiTask = (title: string, fields: Partial<AiTask> = {}): AiTask => ({ title, source: 'AI 对话', startAt: NOW, dueAt: NOW + 3600, ...fields });
const board = [taskFromService(serviceTodo(1, { name: '写周报', priority: 'low' }), [], USER)];

describe('turning task operations into draft cards', () => {
  test.each([
    ['明天要开会吗？', true],
    ['what?', true],
    ['如何写周报', true],
    ['几点开会', true],
    ['提交周报', false],
  ])('the title %j is a question: %s', (title, expected) => {
    expect(isQuestionTitle(title)).toBe(expected);
  });

  test('a create makes a selected, collapsed draft with the defaults, first in the list', () => {
    const earlier = { ...draftFromAiTask(aiTask('旧任务'), ''), expanded: true };
    const result = mergeOperations([earlier], [{ action: 'create', task: aiTask('提交周报', { subtasks: [{ title: '整理数据', completed: true }] }) }], [], '提交周报');
    const [draft, old] = result.drafts;
    expect(draft).toMatchObject({
      title: '提交周报',
      pendingAction: 'create',
      priority: 'medium',
      status: '待开始',
      group: '未分组',
      reminderType: 'due',
      repeatType: 'single',
      selected: true,
      expanded: false,
      rawInput: '提交周报',
      remoteTaskId: null,
    });
    expect(draft!.id).toMatch(/^pending_[0-9a-z]{8}$/);
    expect(draft!.subtasks).toMatchObject([{ name: '整理数据', completed: true }]);
    expect(old!.expanded).toBe(false);
    expect([result.created, result.touchedIds]).toEqual([1, [draft!.id]]);
  });

  test('a question title makes no draft', () => {
    const result = mergeOperations([], [{ action: 'create', task: aiTask('明天开会吗？') }], [], '');
    expect(result.drafts).toEqual([]);
  });

  test('an update of a "create" draft keeps it "create" with the new fields; an update of a board task makes an "update" draft', () => {
    const created = draftFromAiTask(aiTask('提交周报'), '');
    const operations: TaskOperation[] = [
      { action: 'update', targetId: created.id, patch: { priority: 'high', dueAt: NOW + 9000 } },
      { action: 'update', matchTitle: '写周报', patch: { priority: 'high' } },
    ];
    const result = mergeOperations([created], operations, board, '');
    const draft = result.drafts.find((item) => item.id === created.id)!;
    expect(draft).toMatchObject({ pendingAction: 'create', priority: 'high', dueAt: NOW + 9000, selected: true });
    const ofBoard = result.drafts.find((item) => item.remoteTaskId === board[0]!.id)!;
    expect(ofBoard).toMatchObject({ pendingAction: 'update', priority: 'high', title: '写周报' });
    expect(ofBoard.originalTask).toMatchObject({ priority: 'low' });
    expect(result.updated).toBe(2);
  });

  test('upsert updates a "create" draft of the same title, else drafts a board task of that title, else creates', () => {
    const created = draftFromAiTask(aiTask('提交周报'), '');
    const result = mergeOperations(
      [created],
      [
        { action: 'upsert', task: aiTask(' 提交周报 ', { notes: '附上数据' }) },
        { action: 'upsert', task: aiTask('写周报', { priority: 'high' }) },
        { action: 'upsert', task: aiTask('买牛奶') },
      ],
      board,
      '',
    );
    expect(result.drafts.map((draft) => [draft.title, draft.pendingAction])).toEqual([
      ['买牛奶', 'create'],
      ['写周报', 'update'],
      ['提交周报', 'create'],
    ]);
    expect(result.drafts[2]!.notes).toBe('附上数据');
    expect([result.created, result.updated]).toEqual([1, 2]);
  });

  test('delete marks a draft or drafts the board task as a selected deletion; unknown targets change nothing', () => {
    const created = { ...draftFromAiTask(aiTask('提交周报'), ''), selected: false };
    const result = mergeOperations(
      [created],
      [
        { action: 'delete', matchTitle: '提交周报' },
        { action: 'delete', targetId: board[0]!.id },
        { action: 'delete', matchTitle: '不存在' },
      ],
      board,
      '',
    );
    expect(result.drafts.map((draft) => [draft.title, draft.pendingAction, draft.selected])).toEqual([
      ['写周报', 'delete', true],
      ['提交周报', 'delete', true],
    ]);
    expect(result.deleted).toBe(2);
  });
});
