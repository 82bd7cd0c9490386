import { createPinia, setActivePinia } from 'pinia';
import { beforeEach, describe, expect, test } from 'vitest';
import { AUTH_SESSION_KEY } from '../foundation/storage-keys';
import { flushWorkspaceSnapshot, holdWorkspaceSaves, useWorkspaceStore } from '../tasks/workspace-store';
import { ChatSubmitter, type ChatRunEvent } from './chat-submit';
import { ChatTabs } from './chat-tabs';
import { composeReply, WorkflowError, type WorkflowRequest, type WorkflowResult, type WorkflowTrace } from './pipeline';

const SAVED_KEY = 'quorvel-tandel.workspace.remote-v3.user-1';
const trace = (todoIntent: WorkflowTrace['todoIntent'] = null): WorkflowTrace => ({
  primaryIntent: 'todo',
  todoIntent,
  clarification: null,
  execution: null,
  applyReview: null,
  doTodoReview: null,
  blocked: false,
  skillCalls: ['intent_recognition_agent'],
  usage: { inputTokens: 3, outputTokens: 4, totalTokens: 7 },
  modelVersion: 'qwen-plus',
  promptVersion: 'v1.0',
});

function setUp() {
  localStorage.clear();
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 'token', user: { id: 'user-1' } }));
  setActivePinia(createPinia());
  const store = useWorkspaceStore();
  const tabs = new ChatTabs(store, () => 'session-new');
  const runs: WorkflowRequest[] = [];
  let settle: { resolve: (result: WorkflowResult) => void; reject: (error: unknown) => void } | undefined;
  const events: ChatRunEvent[] = [];
  const paints: Array<() => void> = [];
  const submitter = new ChatSubmitter({
    store,
    tabs,
    runWorkflow: (request) => {
      runs.push(request);
      return new Promise((resolve, reject) => (settle = { resolve, reject }));
    },
    token: () => 'token',
    userId: () => 'user-1',
    createMemo: async () => ({ reply: '', memo: null }),
    schedulePaint: (paint) => paints.push(paint),
    saveNow: flushWorkspaceSnapshot,
    holdSaves: holdWorkspaceSaves,
    report: (event) => events.push(event),
    newSessionId: () => 'session-1',
  });
  const saved = () => JSON.parse(localStorage.getItem(SAVED_KEY) ?? 'null') as { messages: Array<{ content: string; streaming?: boolean }> } | null;
  const turn = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { store, runs, events, paints, submitter, saved, turn, settle: () => settle! };
}

describe('a run of the assistant', () => {
  beforeEach(() => localStorage.clear());

  test('is saved with the question and with the answer, never with a frame of the streamed text', async () => {
    const { runs, paints, submitter, saved, turn, settle } = setUp();
    const done = submitter.submitPrompt('拆解一下季度复盘');
    expect(saved()!.messages.map((message) => [message.content, message.streaming])).toEqual([
      ['拆解一下季度复盘', undefined],
      ['', true],
    ]);
    runs[0]!.onIntent!('todo');
    for (const piece of ['好的，', '我来拆解', '季度复盘。']) {
      runs[0]!.onText!(piece);
      paints.splice(0).forEach((paint) => paint());
      await turn();
      expect(saved()!.messages[1]!.content).toBe('');
    }
    settle().resolve({
      intent: 'todo',
      content: composeReply('已拆解。', [{ action: 'create', task: { title: '季度复盘', subtasks: ['收集数据', '写总结'] } }], ['好', '再细一点', '取消']),
      trace: trace('decompose'),
    });
    await done;
    await turn();
    expect(saved()!.messages[1]).toMatchObject({ content: '已拆解。', streaming: false });
  });

  test('reports the message, the drafts (a decomposition named), then the answer', async () => {
    const { store, runs, events, submitter, settle } = setUp();
    const done = submitter.submitPrompt('拆解一下季度复盘');
    runs[0]!.onIntent!('todo');
    settle().resolve({
      intent: 'todo',
      content: composeReply('已拆解。', [{ action: 'create', task: { title: '季度复盘', subtasks: ['收集数据', '写总结'] } }], ['好', '再细一点', '取消']),
      trace: trace('decompose'),
    });
    await done;
    const draft = store.pendingTasks[0]!;
    expect(events.map((event) => event.kind)).toEqual(['sent', 'drafts', 'finished']);
    expect(events[0]).toEqual({ kind: 'sent', sessionId: 'session-1', messageId: store.messages[0]!.id, messageIndex: 0, isFirstMessage: true });
    expect(events[1]).toMatchObject({ draftIds: [draft.id], created: 1, updated: 0, deleted: 0, isFirstDraft: true, split: { id: draft.id } });
    expect(events[2]).toMatchObject({ sessionId: 'session-1', messageId: store.messages[1]!.id, replyText: '已拆解。', quickReplies: ['好', '再细一点', '取消'] });
  });

  test('a failure is reported with the intent known, the error and the text shown', async () => {
    const { events, submitter, settle } = setUp();
    const done = submitter.submitPrompt('明天开会');
    settle().reject(new WorkflowError('AI stream idle for 15000ms', 'todo', trace()));
    await done;
    expect(events.at(-1)).toMatchObject({
      kind: 'failed',
      intent: 'todo',
      error: 'AI stream idle for 15000ms',
      failureText: 'AI 解析暂不可用，未生成新的任务草稿。（AI stream idle for 15000ms）',
    });
  });
});
