// Calls agents for one workflow run: builds each call's messages, streams the answer, and keeps
// the run's trace of agents called (in the order the calls start) and tokens used.
import { AGENTS, chatCompletionsUrl, type AssistantSettings } from './agents';
import { streamChatCompletion, type ChatMessage, type CompletionRequest, type CompletionResult } from './ai-client';
import { buildContextMessage, type ContextTask, type DraftContextTask } from './context';
import { buildInstruction, type AgentKey } from './instructions';
import type { UserPreferences } from './preferences';
import type { TokenUsage } from './sse-events';
import type { TaskGroup } from '../tasks/task-record';

export const HISTORY_LIMIT = 12;

export interface HistoryMessage {
  role: string;
  content: string;
}

export type CompletionCaller = (request: CompletionRequest) => Promise<CompletionResult>;

export interface AgentRunnerOptions {
  settings: AssistantSettings;
  token: string | null | undefined;
  tasks: readonly ContextTask[];
  draftTasks: readonly DraftContextTask[];
  taskGroups: readonly TaskGroup[];
  history: readonly HistoryMessage[];
  preferences: UserPreferences;
  now?: () => Date;
  complete?: CompletionCaller;
  signal?: AbortSignal;
}

/** The last chat messages from the user and the assistant, blank ones dropped after the cut. */
export function historyMessages(history: readonly HistoryMessage[]): ChatMessage[] {
  return history
    .filter((message) => message.role === 'user' || message.role === 'assistant')
    .slice(-HISTORY_LIMIT)
    .filter((message) => typeof message.content === 'string' && message.content.trim() !== '')
    .map((message) => ({ role: message.role as 'user' | 'assistant', content: message.content }));
}

export class AgentRunner {
  readonly skillCalls: string[] = [];
  readonly usage: TokenUsage = { inputTokens: 0, outputTokens: 0, totalTokens: 0 };
  private readonly now: () => Date;
  private readonly complete: CompletionCaller;

  constructor(private readonly options: AgentRunnerOptions) {
    this.now = options.now ?? (() => new Date());
    this.complete = options.complete ?? ((request) => streamChatCompletion(request));
  }

  messagesFor(key: AgentKey, input: string): ChatMessage[] {
    const agent = AGENTS[key];
    const { tasks, draftTasks, taskGroups, preferences, history } = this.options;
    return [
      { role: 'system', content: buildInstruction(key, this.now()) },
      { role: 'system', content: buildContextMessage(agent.context, { tasks, draftTasks, taskGroups, preferences }) },
      ...(agent.history ? historyMessages(history) : []),
      { role: 'user', content: input },
    ];
  }

  /** The agent's whole answer; its pieces go to `onText` as they arrive. Rejects when the call fails. */
  async call(key: AgentKey, input: string, onText?: (piece: string) => void): Promise<string> {
    const agent = AGENTS[key];
    this.skillCalls.push(agent.traceName);
    const result = await this.complete({
      url: chatCompletionsUrl(this.options.settings),
      token: this.options.token,
      model: this.options.settings.model,
      temperature: agent.temperature,
      messages: this.messagesFor(key, input),
      onText,
      signal: this.options.signal,
    });
    if (result.usage) {
      const { inputTokens, outputTokens, totalTokens } = result.usage;
      this.usage.inputTokens += inputTokens;
      this.usage.outputTokens += outputTokens;
      this.usage.totalTokens += totalTokens || inputTokens + outputTokens;
    }
    return result.text;
  }
}
