// One submission of an input to the assistant: the user's message, the streamed answer, the
// draft cards from its task operations, and the texts the chat shows when the run fails.
import type { TaskGroup, TaskRecord } from '../tasks/task-record';
import type { DraftTask } from '../tasks/workspace-store';
import { mergeOperations } from './chat-drafts';
import { makeMessage, type ChatMessage } from './chat-records';
import type { ChatTabs } from './chat-tabs';
import type { AppliedTaskEntry } from './forced-inputs';
import type { ChatMemoResult } from './memo-from-chat';
import { parseAiResponse, type PrimaryIntent, type WorkflowRequest, type WorkflowResult, type WorkflowTrace } from './pipeline';
import { PROTOCOL_TAGS, stripProtocolMarkup } from './rules/markup';

export const STREAMING_TEXTS: Record<PrimaryIntent | 'unknown', string> = {
  todo: '正在解析任务...',
  dotodo: '正在分析任务执行方案...',
  chat: '正在生成回复...',
  memo: '正在创建备忘录...',
  unknown: '正在处理...',
};

export const REPLY_FALLBACKS: Record<PrimaryIntent, string> = {
  dotodo: '我已经分析了这个任务，暂时没有生成可执行结果。',
  chat: '我已经收到你的问题，暂时没有生成回复内容。',
  memo: '我已经收到你的备忘录请求。',
  todo: '我已经收到你的任务请求。',
};

const FAILURE_TEXTS: Record<PrimaryIntent | 'unknown', string> = {
  dotodo: 'AI 执行链路暂不可用。',
  chat: 'AI 回复暂不可用。',
  memo: 'AI 备忘录链路暂不可用。',
  todo: 'AI 解析暂不可用，未生成新的任务草稿。',
  unknown: 'AI 解析暂不可用，未生成新的任务草稿。',
};

/** The chat's text for a failed run: the intent's sentence, then the error in full-width brackets. */
export function failureText(intent: PrimaryIntent | null, error: string): string {
  const base = FAILURE_TEXTS[intent ?? 'unknown'];
  return error.trim() ? `${base}（${error.trim()}）` : base;
}

const OPERATION_WORDS = /<todoOperations>|<work>|create|update|delete|upsert/i;
// An opening protocol tag whose block has not arrived yet, or a tag cut off mid-name.
const UNTERMINATED_BLOCK = new RegExp(`<(?:${PROTOCOL_TAGS.join('|')})>[\\s\\S]*$`);
const PARTIAL_TAG = /<\/?[A-Za-z]*$/;

/** What a streaming reply shows: the text so far without the protocol's markup, or the intent's waiting text. */
export function streamingDisplay(streamed: string, intent: PrimaryIntent | null): string {
  const visible = stripProtocolMarkup(streamed).replace(UNTERMINATED_BLOCK, '').replace(PARTIAL_TAG, '').trim();
  return visible || STREAMING_TEXTS[intent ?? 'unknown'];
}

/** What a submission reads and writes of the workspace store. */
export interface ChatSubmitStore {
  messages: ChatMessage[];
  pendingTasks: DraftTask[];
  tasks: TaskRecord[];
  taskGroups: TaskGroup[];
  promptText: string;
  loading: boolean;
  drawerCollapsed: boolean;
  taskCardsUpdating: boolean;
  taskCardsUpdatedNonce: number;
  traceSessionId: string;
}

export interface ChatSubmitDeps {
  store: ChatSubmitStore;
  tabs: ChatTabs;
  runWorkflow: (request: WorkflowRequest) => Promise<WorkflowResult>;
  token: () => string | null;
  userId: () => string | null;
  createMemo: (sentence: string, token: string | null, userId: string | null) => Promise<ChatMemoResult>;
  /** Runs a paint before the next frame; the streamed text is painted at most once per frame. */
  schedulePaint?: (paint: () => void) => void;
  /** Saves the workspace now (a save point). */
  saveNow?: () => void;
  /** Holds the workspace's saves until the answer releases them (and saves what waited). */
  holdSaves?: () => () => void;
  /** Hears what happened in a run, for usage reports and the trace. */
  report?: (event: ChatRunEvent) => void;
  newSessionId?: () => string;
  now?: () => Date;
}

export interface SubmitOptions {
  displayInput?: string;
  forcedIntent?: PrimaryIntent;
  /** The quick reply the input came from, by position (1…3). */
  selectedSuggestionId?: number;
  /** The cards just applied, when the run checks them. */
  traceAppliedTargets?: readonly AppliedTaskEntry[];
}

/** What a run tells its reporter, in order: sent, then drafts (when any changed), then finished or failed. */
export type ChatRunEvent =
  | { kind: 'sent'; sessionId: string; messageId: string; messageIndex: number; isFirstMessage: boolean }
  | {
      kind: 'drafts';
      draftIds: string[];
      created: number;
      updated: number;
      deleted: number;
      isFirstDraft: boolean;
      /** The first of them, when the run split a task into subtasks. */
      split: DraftTask | null;
    }
  | (RunFacts & { kind: 'finished'; result: WorkflowResult; replyText: string; quickReplies: string[] })
  | (RunFacts & { kind: 'failed'; intent: PrimaryIntent | null; error: string; failureText: string; trace: WorkflowTrace | null });

interface RunFacts {
  sessionId: string;
  messageId: string;
  input: string;
  displayInput: string;
  selectedSuggestionId: number | null;
  appliedTargets: readonly AppliedTaskEntry[];
  startedAt: number;
}

export interface SubmitOutcome {
  ok: boolean;
  intent: PrimaryIntent | null;
  tabId: string;
}

const defaultPaint = (paint: () => void) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(paint);
  else setTimeout(paint, 16);
};

export class ChatSubmitter {
  constructor(private readonly deps: ChatSubmitDeps) {}

  /** The assistant message of a run, found by id in the list of the tab the run started in. */
  private messageOf(tabId: string, messageId: string): ChatMessage | undefined {
    // Searched from the end, where the reply of a run is: a long chat is not walked on every frame.
    const messages = this.deps.tabs.messagesOf(tabId) ?? [];
    for (let index = messages.length - 1; index >= 0; index -= 1) if (messages[index]!.id === messageId) return messages[index];
    return undefined;
  }

  private enterUpdating(): void {
    const { store } = this.deps;
    if (store.taskCardsUpdating) return;
    store.taskCardsUpdating = true;
    store.drawerCollapsed = false;
  }

  /** Sends an input to the assistant; null when it was empty or the assistant is busy. */
  async submitPrompt(text?: string, options: SubmitOptions = {}): Promise<SubmitOutcome | null> {
    const { store, tabs } = this.deps;
    const input = (text ?? store.promptText).trim();
    if (!input || store.loading) return null;

    const tabId = tabs.activeId;
    const report = this.deps.report ?? (() => undefined);
    const history = store.messages.map((message) => ({ role: message.role, content: message.content }));
    const isFirstMessage = !store.messages.some((message) => message.role === 'user');
    const draftsBefore = store.pendingTasks;
    const user = makeMessage('user', options.displayInput?.trim() || input);
    const reply = makeMessage('assistant', '', { streaming: true, quickReplies: [] });
    store.messages.push(user, reply);
    if (!store.traceSessionId) store.traceSessionId = (this.deps.newSessionId ?? (() => crypto.randomUUID()))();
    const facts: RunFacts = {
      sessionId: store.traceSessionId,
      messageId: reply.id,
      input,
      displayInput: user.content,
      selectedSuggestionId: options.selectedSuggestionId ?? null,
      appliedTargets: options.traceAppliedTargets ?? [],
      startedAt: Date.now(),
    };
    report({ kind: 'sent', sessionId: facts.sessionId, messageId: user.id, messageIndex: store.messages.length - 2, isFirstMessage });
    store.promptText = '';
    store.loading = true;
    tabs.setState(tabId, 'running');
    // The question is saved now; the streamed text only with the answer (or the failure).
    this.deps.saveNow?.();
    const releaseSaves = this.deps.holdSaves?.() ?? (() => undefined);

    let intent: PrimaryIntent | null = options.forcedIntent ?? null;
    let streamed = '';
    let paintQueued = false;
    const paint = () => {
      paintQueued = false;
      const message = this.messageOf(tabId, reply.id);
      if (message?.streaming) message.content = streamingDisplay(streamed, intent);
    };
    const queuePaint = () => {
      if (paintQueued) return;
      paintQueued = true;
      (this.deps.schedulePaint ?? defaultPaint)(paint);
    };

    let finished: ChatRunEvent;
    try {
      const result = await this.deps.runWorkflow({
        input,
        tasks: store.tasks,
        draftTasks: store.pendingTasks,
        taskGroups: store.taskGroups,
        messages: history,
        token: this.deps.token(),
        forcedIntent: options.forcedIntent,
        onIntent: (value) => {
          intent = value;
          if (value === 'todo') this.enterUpdating();
          queuePaint();
        },
        onText: (piece) => {
          streamed += piece;
          if (intent === 'todo' && OPERATION_WORDS.test(streamed)) this.enterUpdating();
          queuePaint();
        },
      });
      intent = result.intent;
      const parsed = parseAiResponse(result.content, this.deps.now?.() ?? new Date());
      const operations = intent === 'todo' ? parsed.operations : [];
      let content = parsed.content || REPLY_FALLBACKS[intent];
      if (intent === 'memo') content = (await this.deps.createMemo(input, this.deps.token(), this.deps.userId())).reply;

      if (operations.length > 0) {
        const merged = mergeOperations(store.pendingTasks, operations, store.tasks, user.content);
        store.pendingTasks = merged.drafts;
        if (merged.created + merged.updated + merged.deleted > 0) {
          store.drawerCollapsed = false;
          const known = new Set(draftsBefore.map((draft) => draft.id));
          const reported = merged.drafts.filter((draft) => draft.selected || draft.pendingAction !== 'create' || !known.has(draft.id));
          report({
            kind: 'drafts',
            draftIds: reported.map((draft) => draft.id),
            created: merged.created,
            updated: merged.updated,
            deleted: merged.deleted,
            isFirstDraft: draftsBefore.length === 0,
            split: result.trace?.todoIntent === 'decompose' ? (reported[0] ?? null) : null,
          });
        }
      }
      this.finish(tabId, reply.id, { content, quickReplies: parsed.quickReplies });
      tabs.setState(tabId, 'complete');
      finished = { ...facts, kind: 'finished', result: { ...result, intent }, replyText: content, quickReplies: parsed.quickReplies };
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      const failedIntent = (error as { intent?: PrimaryIntent | null }).intent ?? intent;
      const shown = failureText(failedIntent, message);
      this.finish(tabId, reply.id, { content: shown, quickReplies: [] });
      tabs.setState(tabId, 'failed');
      const trace = (error as { trace?: WorkflowTrace }).trace ?? null;
      finished = { ...facts, kind: 'failed', intent: failedIntent, error: message, failureText: shown, trace };
    }
    this.endRun(releaseSaves);
    report(finished);
    return finished.kind === 'finished'
      ? { ok: true, intent: finished.result.intent, tabId }
      : { ok: false, intent: finished.intent, tabId };
  }

  /** Ends the updating state and the busy flag, then saves (the run's last save point). */
  private endRun(releaseSaves: () => void): void {
    const { store } = this.deps;
    if (store.taskCardsUpdating) {
      store.taskCardsUpdating = false;
      store.taskCardsUpdatedNonce += 1;
    }
    store.loading = false;
    releaseSaves();
  }

  /**
   * Asks again: the conversation is cut back to before the user message that the reply answered,
   * and that message is sent again. Null while busy or when there is nothing to ask again.
   */
  async regenerateResponse(messageId: string): Promise<SubmitOutcome | null> {
    const { store } = this.deps;
    if (store.loading) return null;
    const index = store.messages.findIndex((message) => message.id === messageId && message.role === 'assistant');
    if (index < 0) return null;
    let userIndex = index - 1;
    while (userIndex >= 0 && store.messages[userIndex]!.role !== 'user') userIndex -= 1;
    if (userIndex < 0) return null;
    const input = store.messages[userIndex]!.content;
    store.messages.splice(userIndex);
    return this.submitPrompt(input);
  }

  private finish(tabId: string, messageId: string, fields: { content: string; quickReplies: string[] }): void {
    const message = this.messageOf(tabId, messageId);
    if (!message) return;
    message.content = fields.content;
    message.quickReplies = fields.quickReplies;
    message.streaming = false;
  }
}
