// The bodies reported to "/ai/intent-attempts" after each run, successful or not.
import { PROMPT_VERSION } from './agents';
import type { PrimaryIntent, WorkflowResult } from './workflow';

export const INTENT_ATTEMPTS_PATH = '/ai/intent-attempts';

export interface TraceReportFacts {
  sessionId: string;
  /** Unix seconds. */
  occurredAt: number;
  /** The input as the chat showed it, when it differs from the submitted input. */
  displayedInput?: string | null;
  input: string;
  lastAttemptId: string | null;
}

export interface SuccessTraceFacts extends TraceReportFacts {
  result: WorkflowResult;
  /** Whether the run checked cards the user had just applied. */
  hasAppliedTargets: boolean;
  /** The suggestion the input came from, if any. */
  suggestionId: string | null;
  replyText: string;
  quickReplies: readonly string[];
}

export interface FailureTraceFacts extends TraceReportFacts {
  model: string;
  intent: PrimaryIntent | null;
  failureText: string;
}

function openaiTrace(skillCalls: readonly string[]) {
  return { tools: [], tool_choice: 'auto', function_calls: [], mcp_calls: [], skill_calls: [...skillCalls], shell_calls: [] };
}

function commonFields(facts: TraceReportFacts) {
  return {
    session_id: facts.sessionId,
    occurred_at: facts.occurredAt,
    user_input: { raw_text: facts.displayedInput?.trim() ? facts.displayedInput : facts.input, input_file: [] },
    context: { previous_attempt: facts.lastAttemptId ? [facts.lastAttemptId] : [], user_preferences: {} },
  };
}

const closingFields = (lastAttemptId: string | null) => ({
  output_feedback: null,
  parent_attempt_id: lastAttemptId ?? null,
  formal_task_id: null,
  generated_sample_id: null,
  conflicts: [],
});

export function successTraceBody(facts: SuccessTraceFacts) {
  const { trace, intent } = facts.result;
  const multipleIntents =
    intent !== 'todo' ? ['none'] : facts.hasAppliedTargets ? ['apply'] : trace.todoIntent ? [trace.todoIntent] : ['none'];
  const userDecision = facts.hasAppliedTargets
    ? { decision_type: 'accept_all', is_edited: false, selected_suggestion_id: null, final_structured_task: null }
    : facts.suggestionId
      ? { decision_type: 'accept_suggestion', is_edited: false, selected_suggestion_id: facts.suggestionId, final_structured_task: null }
      : null;
  return {
    ...commonFields(facts),
    model_version: trace.modelVersion,
    prompt_version: trace.promptVersion,
    ai_parsed_context: {
      primary_intent: intent,
      multiple_intents: multipleIntents,
      intent_confidence: null,
      task_type: trace.todoIntent === 'decompose' ? ['decomposition'] : ['ambiguous'],
      risk_level: trace.blocked ? 'red' : 'green',
      risk_reasons: [],
      clarification_fields: trace.clarification?.missingFields ?? [],
      openai_trace: openaiTrace(trace.skillCalls),
    },
    ai_draft: { structured_task: null, ai_summary: facts.replyText, ai_suggestion: [...facts.quickReplies] },
    user_decision: userDecision,
    final_status: trace.blocked ? 'blocked' : userDecision ? 'applied' : 'pending',
    ...closingFields(facts.lastAttemptId),
  };
}

export function failureTraceBody(facts: FailureTraceFacts) {
  return {
    ...commonFields(facts),
    model_version: facts.model,
    prompt_version: PROMPT_VERSION,
    ai_parsed_context: {
      primary_intent: facts.intent,
      multiple_intents: ['none'],
      intent_confidence: null,
      task_type: facts.intent === 'todo' ? ['ambiguous'] : [],
      risk_level: null,
      risk_reasons: [],
      clarification_fields: [],
      openai_trace: openaiTrace([]),
    },
    ai_draft: { structured_task: null, ai_summary: facts.failureText, ai_suggestion: [] },
    user_decision: null,
    final_status: 'failure_sample',
    ...closingFields(facts.lastAttemptId),
  };
}
