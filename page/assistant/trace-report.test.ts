import { describe, expect, it } from 'vitest';
import { defaultClarification } from './rules/clarification';
import { failureTraceBody, successTraceBody } from './trace-report';
import type { WorkflowResult } from './workflow';

const result = (overrides: Partial<WorkflowResult['trace']> = {}, intent: WorkflowResult['intent'] = 'todo'): WorkflowResult => ({
  intent,
  content: '',
  trace: {
    primaryIntent: intent,
    todoIntent: 'create',
    clarification: { ...defaultClarification('create'), missingFields: ['截止时间'] },
    execution: null,
    applyReview: null,
    doTodoReview: null,
    blocked: false,
    skillCalls: ['intent_recognition_agent', 'todo_intent_recognition_agent'],
    usage: { inputTokens: 1, outputTokens: 1, totalTokens: 2 },
    modelVersion: 'qwen-plus',
    promptVersion: 'v1.0',
    ...overrides,
  },
});

const facts = { sessionId: 's1', occurredAt: 1800000000, displayedInput: '', input: '明天开会', lastAttemptId: 'a0', replyText: '好', quickReplies: ['x', 'y', 'z'] };

describe('trace report bodies', () => {
  it('a successful todo run', () => {
    expect(successTraceBody({ ...facts, result: result(), hasAppliedTargets: false, suggestionId: null })).toEqual({
      session_id: 's1',
      occurred_at: 1800000000,
      model_version: 'qwen-plus',
      prompt_version: 'v1.0',
      user_input: { raw_text: '明天开会', input_file: [] },
      context: { previous_attempt: ['a0'], user_preferences: {} },
      ai_parsed_context: {
        primary_intent: 'todo',
        multiple_intents: ['create'],
        intent_confidence: null,
        task_type: ['ambiguous'],
        risk_level: 'green',
        risk_reasons: [],
        clarification_fields: ['截止时间'],
        openai_trace: {
          tools: [],
          tool_choice: 'auto',
          function_calls: [],
          mcp_calls: [],
          skill_calls: ['intent_recognition_agent', 'todo_intent_recognition_agent'],
          shell_calls: [],
        },
      },
      ai_draft: { structured_task: null, ai_summary: '好', ai_suggestion: ['x', 'y', 'z'] },
      user_decision: null,
      final_status: 'pending',
      output_feedback: null,
      parent_attempt_id: 'a0',
      formal_task_id: null,
      generated_sample_id: null,
      conflicts: [],
    });
  });

  it.each([
    ['applied targets', result(), true, null, ['apply'], 'accept_all', 'applied'],
    ['a suggestion', result({ todoIntent: 'decompose' }), false, 'sg1', ['decompose'], 'accept_suggestion', 'applied'],
    ['a blocked chat', result({ blocked: true, todoIntent: null }, 'chat'), false, null, ['none'], null, 'blocked'],
  ] as const)('a run from %s', (_name, run, applied, suggestionId, intents, decision, status) => {
    const body = successTraceBody({ ...facts, displayedInput: '帮我做一下', result: run, hasAppliedTargets: applied, suggestionId });
    expect(body.user_input.raw_text).toBe('帮我做一下');
    expect(body.ai_parsed_context.multiple_intents).toEqual(intents);
    expect(body.user_decision?.decision_type ?? null).toBe(decision);
    expect(body.final_status).toBe(status);
    if (suggestionId) expect(body.user_decision?.selected_suggestion_id).toBe(suggestionId);
    if (run.trace.todoIntent === 'decompose') expect(body.ai_parsed_context.task_type).toEqual(['decomposition']);
  });

  it('a failed run', () => {
    const body = failureTraceBody({ ...facts, lastAttemptId: null, model: 'qwen-plus', intent: 'todo', failureText: 'AI 解析暂不可用' });
    expect(body).toMatchObject({
      model_version: 'qwen-plus',
      prompt_version: 'v1.0',
      context: { previous_attempt: [] },
      ai_parsed_context: { primary_intent: 'todo', multiple_intents: ['none'], task_type: ['ambiguous'], risk_level: null },
      ai_draft: { ai_summary: 'AI 解析暂不可用', ai_suggestion: [] },
      user_decision: null,
      final_status: 'failure_sample',
      parent_attempt_id: null,
    });
    expect(body.ai_parsed_context.openai_trace.skill_calls).toEqual([]);
    expect(failureTraceBody({ ...facts, model: 'm', intent: 'chat', failureText: '' }).ai_parsed_context.task_type).toEqual([]);
  });
});
