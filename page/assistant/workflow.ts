// One run of the assistant for one user input: the intent decides the chain, the chain's agents
// are called in order (the user-facing agent and the suggestion agent together), and the run
// yields the composed reply and a trace of what happened.
import type { TaskGroup } from '../tasks/task-record';
import { AgentRunner, type CompletionCaller, type HistoryMessage } from './agent-runner';
import { loadSettings, PROMPT_VERSION, type AssistantSettings } from './agents';
import {
  APPLIED_EXECUTION_SUMMARY,
  BLOCKED_EXECUTION_SUMMARY,
  UNKNOWN_APPLIED_TASK_SUMMARY,
  emptyApplyReview,
  emptyExecution,
  readApplyReview,
  readExecution,
  type ApplyReview,
  type Execution,
} from './chain-records';
import type { ContextTask, DraftContextTask } from './context';
import { checkedExecutionReply } from './execution-claims';
import { loadUserPreferences, type UserPreferences } from './preferences';
import { composeReply } from './reply-protocol';
import { readClarification, type Clarification } from './rules/clarification';
import {
  everydayActivityOf,
  isExecutionBlocked,
  normaliseExecutionInput,
  readExecutionReview,
  type ExecutionReview,
} from './rules/execution-review';
import { stripProtocolMarkup } from './rules/markup';
import { readPrimaryIntent, readTodoIntent, type PrimaryIntent, type TodoIntent } from './rules/routing';
import type { TokenUsage } from './sse-events';
import { pickSuggestions, type SuggestionSituation } from './suggestions';

export type { PrimaryIntent, TodoIntent } from './rules/routing';

export interface WorkflowRequest {
  input: string;
  tasks: readonly ContextTask[];
  draftTasks: readonly DraftContextTask[];
  taskGroups: readonly TaskGroup[];
  /** The chat so far; the agents that take history see its last messages. */
  messages: readonly HistoryMessage[];
  token: string | null | undefined;
  forcedIntent?: PrimaryIntent;
  onIntent?: (intent: PrimaryIntent) => void;
  onText?: (piece: string) => void;
  /** Ends the run: the call in flight is cancelled and the run rejects. */
  signal?: AbortSignal;
}

export interface WorkflowTrace {
  primaryIntent: PrimaryIntent | null;
  todoIntent: TodoIntent | null;
  clarification: Clarification | null;
  execution: Execution | null;
  applyReview: ApplyReview | null;
  doTodoReview: ExecutionReview | null;
  blocked: boolean;
  skillCalls: string[];
  usage: TokenUsage;
  modelVersion: string;
  promptVersion: string;
}

/** A failed run: the failing call's message, with the intent known when it failed. */
export class WorkflowError extends Error {
  constructor(
    message: string,
    readonly intent: PrimaryIntent | null,
    readonly trace: WorkflowTrace,
  ) {
    super(message);
    this.name = 'WorkflowError';
  }
}

export interface WorkflowResult {
  intent: PrimaryIntent;
  content: string;
  trace: WorkflowTrace;
}

/** What a run depends on besides the request; tests and tools replace them. */
export interface WorkflowEnvironment {
  complete?: CompletionCaller;
  now?: () => Date;
  settings?: AssistantSettings;
  preferences?: UserPreferences;
}

interface RunState {
  request: WorkflowRequest;
  runner: AgentRunner;
  trace: WorkflowTrace;
}

/** The user-facing agent and the suggestion agent, started together; a failed suggestion call only means fallbacks. */
async function replyWithSuggestions<T>(
  state: RunState,
  reply: Promise<T>,
  suggestionFacts: Record<string, unknown>,
  situation: SuggestionSituation,
): Promise<[T, string[]]> {
  const suggestions = state.runner
    .call('suggestions', JSON.stringify(suggestionFacts))
    .then(
      (answer) => pickSuggestions(answer, situation),
      () => pickSuggestions(null, situation),
    );
  return Promise.all([reply, suggestions]);
}

async function runConversation(state: RunState, intent: 'chat' | 'memo'): Promise<string> {
  const { input, onText } = state.request;
  const [text, suggestions] = await replyWithSuggestions(
    state,
    state.runner.call(intent, input, onText),
    { userInput: input, intent },
    { kind: 'general' },
  );
  return composeReply(text, [], suggestions);
}

async function runTaskChain(state: RunState): Promise<string> {
  const { runner, trace, request } = state;
  const userInput = request.input;
  const todoIntentRaw = await runner.call('todoIntent', userInput);
  const todoIntent = readTodoIntent(todoIntentRaw, userInput);
  trace.todoIntent = todoIntent;

  const clarification = readClarification(
    await runner.call('clarify', JSON.stringify({ userInput, intent: 'todo', todoIntent, todoIntentRaw })),
    todoIntent,
  );
  trace.clarification = clarification;
  const facts = { userInput, intent: 'todo', todoIntent, clarification };
  trace.blocked = !clarification.canContinue;

  let execution: Execution;
  let applyReview: ApplyReview | null = null;
  if (todoIntent === 'apply') {
    applyReview = clarification.canContinue
      ? readApplyReview(await runner.call('applyReview', JSON.stringify({ ...facts, appliedAfterUserAction: true })))
      : emptyApplyReview(UNKNOWN_APPLIED_TASK_SUMMARY);
    execution = emptyExecution(APPLIED_EXECUTION_SUMMARY);
    trace.applyReview = applyReview;
  } else {
    execution = clarification.canContinue
      ? readExecution(await runner.call('todoExecutor', JSON.stringify(facts)))
      : emptyExecution(BLOCKED_EXECUTION_SUMMARY);
  }
  trace.execution = execution;

  const finalFacts = { ...facts, execution, ...(applyReview ? { applyReview } : {}), blocked: trace.blocked };
  const [text, suggestions] = await replyWithSuggestions(
    state,
    runner.call('finalResponse', JSON.stringify(finalFacts), request.onText),
    finalFacts,
    { kind: 'general' },
  );
  return composeReply(text, todoIntent === 'apply' ? [] : execution.operations, suggestions);
}

async function runExecutionChain(state: RunState): Promise<string> {
  const { runner, trace, request } = state;
  const userInput = request.input;
  const review = readExecutionReview(await runner.call('dotodoReview', userInput), userInput);
  const blocked = isExecutionBlocked(review);
  trace.doTodoReview = review;
  trace.blocked = blocked;

  const situation: SuggestionSituation = review.requiresConfirmation
    ? { kind: 'confirmation' }
    : blocked
      ? { kind: 'blocked', activity: everydayActivityOf(normaliseExecutionInput(userInput)) }
      : { kind: 'general' };
  const reply = blocked
    ? Promise.resolve(null)
    : runner.call('dotodo', JSON.stringify({ userInput, intent: 'dotodo', review, blocked }), request.onText);
  const [draft, suggestions] = await replyWithSuggestions(
    state,
    reply,
    { userInput, intent: 'dotodo', doTodoReview: review, blocked },
    situation,
  );
  const text = checkedExecutionReply(review, draft === null ? null : stripProtocolMarkup(draft).trim());
  return composeReply(text, [], suggestions);
}

export async function runAgentWorkflow(request: WorkflowRequest, environment: WorkflowEnvironment = {}): Promise<WorkflowResult> {
  const settings = environment.settings ?? loadSettings();
  const runner = new AgentRunner({
    settings,
    token: request.token,
    tasks: request.tasks,
    draftTasks: request.draftTasks,
    taskGroups: request.taskGroups,
    history: request.messages,
    preferences: environment.preferences ?? loadUserPreferences(),
    now: environment.now,
    complete: environment.complete,
    signal: request.signal,
  });
  const trace: WorkflowTrace = {
    primaryIntent: null,
    todoIntent: null,
    clarification: null,
    execution: null,
    applyReview: null,
    doTodoReview: null,
    blocked: false,
    skillCalls: runner.skillCalls,
    usage: runner.usage,
    modelVersion: settings.model,
    promptVersion: PROMPT_VERSION,
  };
  const state: RunState = { request, runner, trace };
  try {
    const intent = request.forcedIntent ?? readPrimaryIntent(await runner.call('intent', request.input), request.input);
    trace.primaryIntent = intent;
    request.onIntent?.(intent);

    let content: string;
    if (intent === 'todo') content = await runTaskChain(state);
    else if (intent === 'dotodo') content = await runExecutionChain(state);
    else content = await runConversation(state, intent);
    return { intent, content, trace };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    throw new WorkflowError(message, trace.primaryIntent, trace);
  }
}
