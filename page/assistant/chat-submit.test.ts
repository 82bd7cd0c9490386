import { describe, expect, test } from 'vitest';
import { reactive } from 'vue';
import { NEW_CHAT_GREETING } from './chat-records';
import { ChatSubmitter, failureText, streamingDisplay, type ChatSubmitStore } from './chat-submit';
import { ChatTabs } from './chat-tabs';
import { composeReply, WorkflowError, type WorkflowRequest, type WorkflowResult, type WorkflowTrace } from './pipeline';

const NOW_MS = Date.UTC(2026, 11, 15, 2, 0, 0);

/** A workflow the test drives: it answers when `answer` or `fail` is called. */
function controlledWorkflow() {
  const runs: WorkflowRequest[] = [];
  let settle: { resolve: (result: WorkflowResult) => void; reject: (error: unknown) => void } | undefined;
  const run = (request: WorkflowRequest) => {
    runs.push(request);
    return new Promise<WorkflowResult>((resolve, reject) => (settle = { resolve, reject }));
  };
  const trace = {} as WorkflowTrace;
  return {
    run,
    runs,
    answer: (intent: WorkflowResult['intent'], content: string) => settle!.resolve({ intent, content, trace }),
    fail: (message: string, intent: WorkflowResult['intent'] | null) => settle!.reject(new WorkflowError(message, intent, trace)),
  };
}

function workspace() {
  const store: ChatSubmitStore = reactive({
    messages: [],
    pendingTasks: [],
    tasks: [],
    taskGroups: [],
    promptText: '',
    loading: false,
    drawerCollapsed: true,
    taskCardsUpdating: false,
    taskCardsUpdatedNonce: 0,
    traceSessionId: '',
  });
  const tabs = new ChatTabs(store, () => 'session-new');
  const workflow = controlledWorkflow();
  const paints: Array<() => void> = [];
  const submitter = new ChatSubmitter({
    store,
    tabs,
    runWorkflow: workflow.run,
    token: () => 'token',
    userId: () => 'user',
    createMemo: async (sentence) => ({ reply: `已为你创建备忘录：${sentence}`, memo: null }),
    schedulePaint: (paint) => paints.push(paint),
    newSessionId: () => 'session-1',
    now: () => new Date(NOW_MS),
  });
  const paint = () => paints.splice(0).forEach((run) => run());
  return { store, tabs, workflow, submitter, paint, paints };
}

const OPERATIONS = [{ action: 'create', task: { title: '提交周报', dueAt: '2026-12-16 15:00', reminderType: '30min' } }];

describe('submitting an input', () => {
  test('a task sentence streams, becomes a draft card and ends the run cleanly', async () => {
    const { store, workflow, submitter, paint, paints } = workspace();
    const done = submitter.submitPrompt('明天下午3点提交周报，提前30分钟提醒我');
    expect(store.messages.map((message) => [message.role, message.content, message.streaming])).toEqual([
      ['user', '明天下午3点提交周报，提前30分钟提醒我', undefined],
      ['assistant', '', true],
    ]);
    expect([store.loading, store.traceSessionId, workflow.runs[0]!.messages]).toEqual([true, 'session-1', []]);

    workflow.runs[0]!.onIntent!('todo');
    expect([store.taskCardsUpdating, store.drawerCollapsed]).toEqual([true, false]);
    paint();
    expect(store.messages[1]!.content).toBe('正在解析任务...');
    workflow.runs[0]!.onText!('好的，');
    workflow.runs[0]!.onText!('已为你整理 <todoOperations>[{"act');
    expect(paints).toHaveLength(1);
    paint();
    expect(store.messages[1]!.content).toBe('好的，已为你整理');

    workflow.answer('todo', composeReply('已为你整理好任务。', OPERATIONS, ['好的', '改到后天', '取消']));
    const outcome = await done;
    expect(outcome).toEqual({ ok: true, intent: 'todo', tabId: expect.any(String) });
    expect(store.messages[1]).toMatchObject({ content: '已为你整理好任务。', quickReplies: ['好的', '改到后天', '取消'], streaming: false });
    expect(store.pendingTasks.map((draft) => [draft.title, draft.pendingAction, draft.reminderType, draft.selected])).toEqual([
      ['提交周报', 'create', '30min', true],
    ]);
    expect([store.loading, store.taskCardsUpdating, store.taskCardsUpdatedNonce]).toEqual([false, false, 1]);
  });

  test('an empty input or a busy assistant sends nothing', async () => {
    const { store, workflow, submitter } = workspace();
    expect(await submitter.submitPrompt('   ')).toBeNull();
    const first = submitter.submitPrompt('第一句');
    expect(await submitter.submitPrompt('第二句')).toBeNull();
    workflow.answer('chat', composeReply('你好', [], []));
    await first;
    expect(workflow.runs.map((run) => run.input)).toEqual(['第一句']);
    expect(store.messages).toHaveLength(2);
  });

  test('operations of a reply that is not about tasks make no drafts', async () => {
    const { store, workflow, submitter } = workspace();
    const done = submitter.submitPrompt('聊聊天');
    workflow.answer('chat', composeReply('好的', OPERATIONS, []));
    await done;
    expect(store.pendingTasks).toEqual([]);
  });

  test.each([
    ['chat', 'Request timed out', 'AI 回复暂不可用。（Request timed out）'],
    ['dotodo', '', 'AI 执行链路暂不可用。'],
    ['memo', 'HTTP 500', 'AI 备忘录链路暂不可用。（HTTP 500）'],
    [null, 'network down', 'AI 解析暂不可用，未生成新的任务草稿。（network down）'],
  ] as const)('a failed %s run shows %j', async (intent, error, text) => {
    const { store, workflow, submitter } = workspace();
    const done = submitter.submitPrompt('随便说点什么');
    workflow.fail(error, intent);
    expect((await done)!.ok).toBe(false);
    expect(store.messages[1]).toMatchObject({ content: text, streaming: false });
    expect(failureText(intent, error)).toBe(text);
    expect([store.loading, store.taskCardsUpdating]).toEqual([false, false]);
  });

  test('the memo intent answers with the memo it created', async () => {
    const { store, workflow, submitter } = workspace();
    const done = submitter.submitPrompt('记一下买牛奶');
    workflow.answer('memo', composeReply('', [], []));
    await done;
    expect(store.messages[1]!.content).toBe('已为你创建备忘录：记一下买牛奶');
  });

  test('a tab switch mid-run leaves the reply in the tab the run started in', async () => {
    const { store, tabs, workflow, submitter, paint } = workspace();
    const first = tabs.activeId;
    const done = submitter.submitPrompt('第一个问题');
    workflow.runs[0]!.onText!('一半');
    tabs.add();
    paint();
    expect(store.messages.map((message) => message.content)).toEqual([NEW_CHAT_GREETING]);
    workflow.answer('chat', composeReply('完整回答', [], []));
    await done;
    expect(store.messages.map((message) => message.content)).toEqual([NEW_CHAT_GREETING]);
    expect(tabs.tab(first)!.state).toBe('complete');
    tabs.select(first);
    expect(store.messages.map((message) => [message.content, message.streaming ?? false])).toEqual([
      ['第一个问题', false],
      ['完整回答', false],
    ]);
  });

  test.each([
    ['', 'chat', '正在生成回复...'],
    ['', null, '正在处理...'],
    ['你好 <quickPrompts>["a"', 'chat', '你好'],
    ['你好 <todo', 'todo', '你好'],
    ['<todoOperations>[]</todoOperations>', 'dotodo', '正在分析任务执行方案...'],
  ] as const)('streamed %j with intent %s shows %j', (streamed, intent, shown) => {
    expect(streamingDisplay(streamed, intent)).toBe(shown);
  });
});

describe('regenerating a reply', () => {
  test('cuts the chat back to the question and asks it again; refused while busy', async () => {
    const { store, workflow, submitter } = workspace();
    const first = submitter.submitPrompt('第一问');
    workflow.answer('chat', composeReply('第一答', [], []));
    await first;
    const second = submitter.submitPrompt('第二问');
    expect(await submitter.regenerateResponse(store.messages[1]!.id)).toBeNull();
    workflow.answer('chat', composeReply('第二答', [], []));
    await second;

    const again = submitter.regenerateResponse(store.messages[1]!.id);
    expect(store.messages.map((message) => message.content)).toEqual(['第一问', '']);
    expect(workflow.runs.at(-1)!.messages).toEqual([]);
    workflow.answer('chat', composeReply('新的第一答', [], []));
    await again;
    expect(store.messages.map((message) => message.content)).toEqual(['第一问', '新的第一答']);
  });
});
