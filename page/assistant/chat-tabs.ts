// The chat tabs of the main window: which tab is active and what each inactive tab holds. The
// active tab's content lives in the workspace store; the others keep theirs here, in memory only.
import {
  makeMessage,
  makeTab,
  NEW_CHAT_GREETING,
  NEW_CHAT_LABEL,
  tabLabelOf,
  type ChatMessage,
  type ChatTab,
  type ChatTabState,
} from './chat-records';

/** What the tabs read and write of the workspace store. */
export interface ChatTabStore {
  messages: ChatMessage[];
  promptText: string;
  traceSessionId: string;
  loading: boolean;
}

export interface ChatTabContent {
  messages: ChatMessage[];
  promptText: string;
  traceSessionId: string;
}

export function newChatContent(newSessionId: () => string): ChatTabContent {
  return { messages: [makeMessage('assistant', NEW_CHAT_GREETING)], promptText: '', traceSessionId: newSessionId() };
}

export class ChatTabs {
  readonly tabs: ChatTab[];
  activeId: string;
  private readonly saved = new Map<string, ChatTabContent>();

  constructor(
    private readonly store: ChatTabStore,
    private readonly newSessionId: () => string = () => crypto.randomUUID(),
  ) {
    const first = makeTab();
    this.tabs = [first];
    this.activeId = first.id;
  }

  get active(): ChatTab {
    return this.tabs.find((tab) => tab.id === this.activeId) ?? this.tabs[0]!;
  }

  tab(id: string): ChatTab | undefined {
    return this.tabs.find((tab) => tab.id === id);
  }

  /**
   * The live message list of a tab: the store's for the active tab, the kept one otherwise. A run
   * writes its reply through this, so a tab switch mid-run does not move the reply elsewhere.
   */
  messagesOf(id: string): ChatMessage[] | undefined {
    if (id === this.activeId) return this.store.messages;
    return this.saved.get(id)?.messages;
  }

  setState(id: string, state: ChatTabState): void {
    const tab = this.tab(id);
    if (tab) tab.state = state;
  }

  /** The active tab's label and state follow its messages and the busy flag. */
  refreshActive(running = this.store.loading): void {
    const tab = this.active;
    tab.label = tabLabelOf(this.store.messages);
    tab.state = running ? 'running' : tab.state === 'failed' ? 'failed' : 'complete';
  }

  private keepActive(): void {
    this.saved.set(this.activeId, {
      messages: this.store.messages,
      promptText: this.store.promptText,
      traceSessionId: this.store.traceSessionId,
    });
  }

  private restore(id: string): void {
    const content = this.saved.get(id) ?? newChatContent(this.newSessionId);
    this.saved.delete(id);
    this.activeId = id;
    this.store.messages = content.messages;
    this.store.promptText = content.promptText;
    this.store.traceSessionId = content.traceSessionId;
  }

  /** Makes another tab active; false when it is already active or unknown. */
  select(id: string): boolean {
    if (id === this.activeId || !this.tab(id)) return false;
    this.keepActive();
    this.restore(id);
    return true;
  }

  /** Adds a tab with a fresh conversation and makes it active. */
  add(label = NEW_CHAT_LABEL, state: ChatTabState = 'complete'): ChatTab {
    this.keepActive();
    const tab = makeTab(label, state);
    this.tabs.push(tab);
    this.saved.set(tab.id, newChatContent(this.newSessionId));
    this.restore(tab.id);
    return tab;
  }

  /**
   * Closes a tab: the only tab is emptied into a new chat instead. Answers "cleared" or "closed".
   */
  close(id: string): 'cleared' | 'closed' | null {
    const index = this.tabs.findIndex((tab) => tab.id === id);
    if (index < 0) return null;
    if (this.tabs.length === 1) {
      this.saved.delete(id);
      this.restore(id);
      const tab = this.tabs[0]!;
      tab.label = NEW_CHAT_LABEL;
      tab.state = 'complete';
      return 'cleared';
    }
    this.tabs.splice(index, 1);
    this.saved.delete(id);
    if (id === this.activeId) {
      const next = this.tabs[index] ?? this.tabs[index - 1] ?? this.tabs[0]!;
      this.restore(next.id);
    }
    return 'closed';
  }
}
