// One submission of an input to the assistant: the user's message, the streamed answer, the
// draft cards from its task operations, and the texts the chat shows when the run fails.
import type { TaskGroup, TaskRecord } from '../tasks/task-record';
import type { DraftTask } from '../tasks/workspace-store';
import { mergeOperations } from './chat-drafts';
import { makeMessage, type ChatMessage } from './chat-records';
import type { ChatTabs } from './chat-tabs';
import type { ChatMemoResult } from './memo-from-chat';
import { parseAiResponse, type PrimaryIntent, type WorkflowRequest, type WorkflowResult } from './pipeline';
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
  newSessionId?: () => string;
  now?: () => Date;
}

export interface SubmitOptions {
  displayInput?: string;
  forcedIntent?: PrimaryIntent;
  selectedSuggestionId?: number;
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
    return this.deps.tabs.messagesOf(tabId)?.find((message) => message.id === messageId);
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
    const history = store.messages.map((message) => ({ role: message.role, content: message.content }));
    const user = makeMessage('user', options.displayInput?.trim() || input);
    const reply = makeMessage('assistant', '', { streaming: true, quickReplies: [] });
    store.messages.push(user, reply);
    if (!store.traceSessionId) store.traceSessionId = (this.deps.newSessionId ?? (() => crypto.randomUUID()))();
    store.promptText = '';
    store.loading = true;
    tabs.setState(tabId, 'running');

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
        if (merged.created + merged.updated + merged.deleted > 0) store.drawerCollapsed = false;
      }
      this.finish(tabId, reply.id, { content, quickReplies: parsed.quickReplies });
      tabs.setState(tabId, 'complete');
      return { ok: true, intent, tabId };
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      const failedIntent = (error as { intent?: PrimaryIntent | null }).intent ?? intent;
      this.finish(tabId, reply.id, { content: failureText(failedIntent, message), quickReplies: [] });
      tabs.setState(tabId, 'failed');
      return { ok: false, intent: failedIntent, tabId };
    } finally {
      if (store.taskCardsUpdating) {
        store.taskCardsUpdating = false;
        store.taskCardsUpdatedNonce += 1;
      }
      store.loading = false;
    }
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
