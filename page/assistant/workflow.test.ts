import { describe, expect, it } from 'vitest';
import type { CompletionRequest, CompletionResult } from './ai-client';
import { AGENTS } from './agents';
import { OPENING_LINES, type AgentKey } from './instructions';
import { userPreferencesFromProfile } from './preferences';
import { parseAiResponse } from './reply-protocol';
import { ACTIVITY_QUESTIONS } from './rules/execution-review';
import { GENERAL_SUGGESTIONS } from './suggestions';
import { runAgentWorkflow, WorkflowError, type WorkflowRequest } from './workflow';

type Answer = string | Error | (() => Promise<string>);
type Script = Partial<Record<AgentKey, Answer>>;

function agentOf(request: CompletionRequest): AgentKey {
  const opening = request.messages[0]!.content.split('\n')[0];
  const key = (Object.keys(OPENING_LINES) as AgentKey[]).find((candidate) => OPENING_LINES[candidate] === opening);
  if (!key) throw new Error(`unknown agent: ${opening}`);
  return key;
}

/** A scripted endpoint: each agent answers its scripted text, in two pieces, with some usage. */
function scriptedEndpoint(script: Script) {
  const requests: Array<{ key: AgentKey; request: CompletionRequest }> = [];
  const complete = async (request: CompletionRequest): Promise<CompletionResult> => {
    const key = agentOf(request);
    requests.push({ key, request });
    const answer = script[key] ?? '';
    if (answer instanceof Error) throw answer;
    const text = typeof answer === 'function' ? await answer() : answer;
    const half = Math.floor(text.length / 2);
    for (const piece of [text.slice(0, half), text.slice(half)]) if (piece) request.onText?.(piece);
    return { text, usage: { inputTokens: 10, outputTokens: 2, totalTokens: 0 } };
  };
  return { complete, requests, keys: () => requests.map((entry) => entry.key) };
}

function run(input: string, script: Script, extra: Partial<WorkflowRequest> = {}) {
  const endpoint = scriptedEndpoint(script);
  const pieces: string[] = [];
  const intents: string[] = [];
  const result = runAgentWorkflow(
    {
      input,
      tasks: [],
      draftTasks: [],
      taskGroups: [],
      messages: [],
      token: 'token-1',
      onText: (piece) => pieces.push(piece),
      onIntent: (intent) => intents.push(intent),
      ...extra,
    },
    {
      complete: endpoint.complete,
      now: () => new Date(2027, 2, 10, 8, 0),
      settings: { model: 'qwen-plus', baseUrl: 'http://127.0.0.1:1/api/v1', provider: 'dashscope' },
      preferences: userPreferencesFromProfile(null),
    },
  );
  return { result, endpoint, pieces, intents };
}

const traceNames = (keys: AgentKey[]) => keys.map((key) => AGENTS[key].traceName);
const SUGGESTIONS = '["帮我改到明天","查看今天的任务","帮我拆成子任务"]';

describe('chains', () => {
  it.each<[string, string, Script, AgentKey[]]>([
    ['chat', '今天天气怎么样', { intent: '{"intent":"chat"}', chat: '晴天' }, ['intent', 'chat', 'suggestions']],
    ['memo', '帮我记一下 买牛奶', { intent: '{"intent":"memo"}', memo: '好的' }, ['intent', 'memo', 'suggestions']],
    [
      'todo create',
      '明天开会',
      {
        intent: '{"intent":"todo"}',
        todoIntent: '{"todoIntent":"create"}',
        clarify: '{"canContinue":true}',
        todoExecutor: '{"operations":[{"action":"create","task":{"title":"开会"}}]}',
        finalResponse: '📝 已生成任务草稿',
      },
      ['intent', 'todoIntent', 'clarify', 'todoExecutor', 'finalResponse', 'suggestions'],
    ],
    [
      'todo apply',
      '帮我应用创建「开会」任务',
      { intent: '{"intent":"todo"}', todoIntent: '{"todoIntent":"apply"}', clarify: '{"canContinue":true}', applyReview: '{"severity":"warning"}' },
      ['intent', 'todoIntent', 'clarify', 'applyReview', 'finalResponse', 'suggestions'],
    ],
    [
      'todo delete without canContinue',
      '删除那个任务',
      { intent: '{"intent":"todo"}', todoIntent: '{"todoIntent":"delete"}', clarify: '{"summary":"删除"}' },
      ['intent', 'todoIntent', 'clarify', 'finalResponse', 'suggestions'],
    ],
    ['dotodo that runs', '帮我写本周项目周报', { intent: '{"intent":"dotodo"}', dotodo: '• 本周进展' }, ['intent', 'dotodoReview', 'dotodo', 'suggestions']],
    ['dotodo that is blocked', '帮我执行这个任务：周六打游戏', { intent: '{"intent":"dotodo"}' }, ['intent', 'dotodoReview', 'suggestions']],
  ])('%s calls its agents in order', async (_name, input, script, keys) => {
    const { result, endpoint } = run(input, script);
    const { trace } = await result;
    expect(endpoint.keys()).toEqual(keys);
    expect(trace.skillCalls).toEqual(traceNames(keys));
    expect(trace.usage).toEqual({ inputTokens: 10 * keys.length, outputTokens: 2 * keys.length, totalTokens: 12 * keys.length });
    expect(trace.promptVersion).toBe('v1.0');
    expect(trace.modelVersion).toBe('qwen-plus');
  });

  it('a forced intent skips the intent agent', async () => {
    const { result, endpoint, intents } = run('随便', { chat: '好' }, { forcedIntent: 'chat' });
    expect((await result).intent).toBe('chat');
    expect(endpoint.keys()).toEqual(['chat', 'suggestions']);
    expect(intents).toEqual(['chat']);
  });

  it('a todo run composes the executor operations, streams the final reply and reports the decisions', async () => {
    const { result, pieces, intents } = run('明天下午3点提交周报', {
      intent: '好的：```json\n{"intent":"todo"}\n```',
      todoIntent: 'create',
      clarify: '{"canContinue":true,"summary":"创建周报"}',
      todoExecutor: '{"operations":[{"action":"create","task":{"title":"提交周报","dueAt":"明天 15:00","reminderType":"30min"}}],"executionSummary":"创建"}',
      finalResponse: '📝 已生成任务草稿，请在右侧确认。',
      suggestions: SUGGESTIONS,
    });
    const { intent, content, trace } = await result;
    expect(intent).toBe('todo');
    expect(intents).toEqual(['todo']);
    expect(pieces.join('')).toBe('📝 已生成任务草稿，请在右侧确认。');
    expect(trace).toMatchObject({ todoIntent: 'create', blocked: false, clarification: { summary: '创建周报' } });
    const parsed = parseAiResponse(content, new Date(2027, 2, 10, 8, 0));
    expect(parsed.content).toBe('📝 已生成任务草稿，请在右侧确认。');
    expect(parsed.quickReplies).toEqual(['帮我改到明天', '查看今天的任务', '帮我拆成子任务']);
    expect(parsed.operations).toMatchObject([{ action: 'create', task: { title: '提交周报', reminderType: '30min' } }]);
  });

  it('an apply sends no operations and a blocked delete sends its clarification to the final reply', async () => {
    const apply = await run('入库', { intent: '{"intent":"todo"}', todoIntent: '{"todoIntent":"apply"}', clarify: '{"canContinue":false}' }).result;
    expect(apply.trace.applyReview).toMatchObject({ summary: '无法定位刚刚应用的任务，未进行冲突检查' });
    expect(apply.trace.execution).toMatchObject({ operations: [], executionSummary: '任务已经通过应用按钮入库，本轮只做应用后纠偏检查' });
    expect(apply.content).not.toContain('<todoOperations>');

    const { result, endpoint } = run('删除周报', { intent: '{"intent":"todo"}', todoIntent: '{"todoIntent":"delete"}' });
    const { trace } = await result;
    expect(trace.blocked).toBe(true);
    expect(trace.execution?.executionSummary).toBe('缺少必要信息，已中断任务操作');
    const finalInput = JSON.parse(endpoint.requests.find((entry) => entry.key === 'finalResponse')!.request.messages.at(-1)!.content);
    expect(finalInput).toMatchObject({ todoIntent: 'delete', blocked: true, clarification: { missingFields: ['准确的目标任务'] } });
  });

  it('the clarification agent gets the raw task-action answer', async () => {
    const { result, endpoint } = run('明天开会', { intent: '{"intent":"todo"}', todoIntent: '想创建 {"todoIntent":"create"}' });
    await result;
    const clarifyInput = JSON.parse(endpoint.requests.find((entry) => entry.key === 'clarify')!.request.messages.at(-1)!.content);
    expect(clarifyInput).toEqual({ userInput: '明天开会', intent: 'todo', todoIntent: 'create', todoIntentRaw: '想创建 {"todoIntent":"create"}' });
  });
});

describe('execution chain', () => {
  it('a blocked request gets the safe reply with the games question and the games fallbacks', async () => {
    const { result, endpoint } = run('帮我执行这个任务：周六打游戏', { intent: '{"intent":"dotodo"}', suggestions: new Error('down') });
    const { content, trace } = await result;
    expect(endpoint.keys()).not.toContain('dotodo');
    expect(trace.blocked).toBe(true);
    const parsed = parseAiResponse(content);
    expect(parsed.content).toBe(`缺少可由 AI 交付的产出\n\n${ACTIVITY_QUESTIONS.games}`);
    expect(parsed.quickReplies).toEqual(['帮我做游戏计划', '帮我整理游戏攻略', '帮我写邀请文案']);
  });

  it.each([
    ['a storage claim', '✅ 已为你执行并应用任务「周报」', true],
    ['a field listing', '标题：周报\n开始时间：今天 09:00\n截止时间：今天 18:00', true],
    ['a clean draft', '📝 周报草稿\n• 本周完成了登录改版', false],
    ['a draft with a block of its own', '📝 周报草稿<todoOperations>[{"action":"delete","targetId":"t1"}]</todoOperations>', false],
  ])('%s', async (_name, reply, replaced) => {
    const { result } = run('帮我写本周项目周报', { intent: '{"intent":"dotodo"}', dotodo: reply, suggestions: SUGGESTIONS });
    const parsed = parseAiResponse((await result).content);
    expect(parsed.content.startsWith('我不会把“帮我执行”当作任务入库或应用。')).toBe(replaced);
    if (!replaced) expect(parsed.content).toBe(reply.replace(/<todoOperations>.*<\/todoOperations>/, ''));
    expect(parsed.operations).toEqual([]);
  });

  it('a request needing confirmation lists the risks and offers the confirmation fallbacks', async () => {
    const { result } = run('帮我删除客户文件夹里的旧文件', { intent: '{"intent":"dotodo"}', dotodoReview: '我不确定' });
    const parsed = parseAiResponse((await result).content);
    expect(parsed.content).toBe(
      '这个请求我不会直接执行，先需要你确认风险。\n\n风险点：\n1. 请求可能涉及外部系统、文件或不可逆操作，需要用户确认范围和风险\n\n如果你确认继续，请回复“确认执行”，我再按确认后的范围继续处理。',
    );
    expect(parsed.quickReplies).toEqual(['确认执行这个范围', '先帮我缩小范围', '改成只输出步骤']);
  });
});

describe('failures', () => {
  it('a failed suggestion call only means the general fallbacks', async () => {
    const { result } = run('你好', { intent: '{"intent":"chat"}', chat: '你好！', suggestions: new Error('HTTP 500') });
    const parsed = parseAiResponse((await result).content);
    expect(parsed.content).toBe('你好！');
    expect(parsed.quickReplies).toEqual([...GENERAL_SUGGESTIONS]);
  });

  it('a failed executor fails the run with its message and the intent known so far', async () => {
    const { result } = run('明天开会', {
      intent: '{"intent":"todo"}',
      todoIntent: '{"todoIntent":"create"}',
      todoExecutor: new Error('AI 请求失败: HTTP 502'),
    });
    const error = await result.catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(WorkflowError);
    expect((error as WorkflowError).message).toBe('AI 请求失败: HTTP 502');
    expect((error as WorkflowError).intent).toBe('todo');
  });

  it('no token fails the run at the first call', async () => {
    const endpoint = scriptedEndpoint({});
    const run = runAgentWorkflow(
      { input: '你好', tasks: [], draftTasks: [], taskGroups: [], messages: [], token: null },
      { settings: { model: 'm', baseUrl: 'http://127.0.0.1:1/api/v1', provider: 'dashscope' }, preferences: userPreferencesFromProfile(null) },
    );
    await expect(run).rejects.toThrow('请先登录后再使用 AI');
    expect(endpoint.requests).toHaveLength(0);
  });

  const garbage = ['', '好的，我明白了', '[1,2,3]', '{"intent":', 'null', '{"operations":"none","canContinue":"yes"}'];
  const deciding: AgentKey[] = ['intent', 'todoIntent', 'clarify', 'todoExecutor', 'applyReview', 'dotodoReview', 'suggestions'];
  it.each(deciding.flatMap((agent) => garbage.map((answer) => [agent, answer] as const)))(
    'a garbage answer from %s (%j) never fails a run',
    async (agent, answer) => {
      for (const input of ['明天开会', '帮我应用', '帮我写周报', '你好']) {
        const { result } = run(input, { [agent]: answer, finalResponse: '好', dotodo: '好', chat: '好' });
        const { content } = await result;
        expect(parseAiResponse(content).quickReplies).toHaveLength(3);
      }
    },
  );
});

describe('concurrency and messages', () => {
  it('the final reply and the suggestions are called at the same time', async () => {
    let releaseFinal: (text: string) => void = () => undefined;
    let suggestionsStartedWhileFinalPending = false;
    let finalPending = false;
    const { result } = run('明天开会', {
      intent: '{"intent":"todo"}',
      todoIntent: '{"todoIntent":"create"}',
      finalResponse: () =>
        new Promise<string>((resolve) => {
          finalPending = true;
          releaseFinal = resolve;
        }),
      suggestions: async () => {
        suggestionsStartedWhileFinalPending = finalPending;
        releaseFinal('好');
        return SUGGESTIONS;
      },
    });
    await result;
    expect(suggestionsStartedWhileFinalPending).toBe(true);
  });

  it('history goes only to the agents that take it: the last 12 user and assistant messages', async () => {
    const messages = Array.from({ length: 20 }, (_, index) => ({
      role: index % 5 === 0 ? 'system' : index % 2 === 0 ? 'user' : 'assistant',
      content: index === 19 ? '  ' : `消息${index}`,
    }));
    const { result, endpoint } = run('你好', { intent: '{"intent":"chat"}', chat: '好' }, { messages });
    await result;
    const byKey = (key: AgentKey) => endpoint.requests.find((entry) => entry.key === key)!.request.messages;
    expect(byKey('intent')).toHaveLength(3);
    const chat = byKey('chat');
    // The last 12 are 6…19 without the system ones; the blank 19 is dropped after the cut.
    expect(chat.slice(2, -1).map((message) => message.content)).toEqual(
      ['消息6', '消息7', '消息8', '消息9', '消息11', '消息12', '消息13', '消息14', '消息16', '消息17', '消息18'],
    );
    expect(chat.at(-1)).toEqual({ role: 'user', content: '你好' });
    expect(chat[1]!.content.startsWith('下面是当前上下文')).toBe(true);
  });
});
