// The chat workspace of the main window: its tabs, submissions and the applying of draft cards,
// over the window's workspace store and controller.
import { computed, reactive, watch, onScopeDispose } from 'vue';
import { getToken } from '../foundation/storage';
import { toast } from '../foundation/toast';
import { currentSessionUserId } from '../tasks/todo-cache';
import { useWorkspaceController } from '../tasks/workspace-controller';
import { useWorkspaceStore } from '../tasks/workspace-store';
import { APPLIED_TEXT, applySelectedDrafts, isApplicable } from './chat-apply';
import { firstSentence, makeMessage, NEW_CHAT_GREETING, type ChatFeedback, type ChatMessage } from './chat-records';
import { ChatSubmitter, type SubmitOptions } from './chat-submit';
import { ChatTabs } from './chat-tabs';
import { createMemoFromChatSentence } from './memo-from-chat';
import { listenForChatRequests, type ExecuteRequest, type MemoTasksRequest } from './chat-requests';
import { MEMO_CREATE_TASKS_EVENT } from './memo-record';
import { memoTasksDisplay, memoTasksInput, memoTasksTabLabel } from './memo-task-input';
import { buildExecuteRequestText, executeRequestDisplay, runAgentWorkflow } from './pipeline';

export const SENT_TEXT = '已发送，AI 正在识别意图';
export const BUSY_TEXT = 'AI 正在处理上一轮对话，请稍后再试';

export interface ChatWorkspaceOptions {
  /** Brings the draft cards into view (a request from another window is about to fill them). */
  showTaskCards?: () => void;
}

export function useChatWorkspace(options: ChatWorkspaceOptions = {}) {
  const store = useWorkspaceStore();
  const controller = useWorkspaceController();
  const tabs = reactive(new ChatTabs(store)) as ChatTabs;
  if (store.messages.length === 0) store.messages = [makeMessage('assistant', NEW_CHAT_GREETING)];
  tabs.refreshActive();

  const submitter = new ChatSubmitter({
    store,
    tabs,
    runWorkflow: (request) => runAgentWorkflow(request),
    token: getToken,
    userId: currentSessionUserId,
    createMemo: (sentence, token, userId) => createMemoFromChatSentence(sentence, token, userId),
  });

  // The active tab's label follows its first user message.
  const stop = watch(
    () => [store.messages.length, store.messages.find((message) => message.role === 'user')?.content],
    () => tabs.refreshActive(store.loading),
  );
  onScopeDispose(stop);

  const selectedCount = computed(
    () =>
      store.pendingTasks.filter((draft) => draft.selected).length +
      store.pendingTasks.reduce((count, draft) => count + draft.subtasks.filter((sub) => sub.completed).length, 0),
  );
  const selectedApplicableTaskCount = computed(
    () => store.pendingTasks.filter((draft) => draft.selected && isApplicable(draft, store.tasks)).length,
  );

  async function send(text: string, options: SubmitOptions = {}): Promise<void> {
    if (!text.trim() || store.loading) return;
    toast.info(SENT_TEXT);
    await submitter.submitPrompt(text, options);
  }

  async function applySelected(): Promise<void> {
    const entries = await applySelectedDrafts({
      store,
      token: getToken,
      createBoardTask: (title, fields, options) => controller.createBoardTask(title, fields, options),
      deleteTask: (id) => controller.deleteTask(id),
      patchTask: (id, patch) => controller.patchTask(id, patch),
      saveTaskDetail: (id, changes, subtasks) => controller.saveTaskDetail(id, changes, subtasks),
    });
    if (entries === null) return;
    if (store.taskBoardRemoteError) toast.error(store.taskBoardRemoteError);
    else toast.success(APPLIED_TEXT);
  }

  function selectTab(id: string): void {
    if (!tabs.select(id)) return;
    toast.info(`已切换到「${tabs.active.label}」`);
  }

  function closeTab(id: string): void {
    const outcome = tabs.close(id);
    if (outcome === 'cleared') toast.info('已清空当前对话');
    else if (outcome === 'closed') toast.info('已关闭对话');
  }

  function newTab(): void {
    tabs.refreshActive(store.loading);
    tabs.add();
    toast.success('已新建对话');
  }

  async function copyReply(message: ChatMessage): Promise<void> {
    try {
      await navigator.clipboard.writeText(message.content);
      toast.success('已复制 AI 回复');
    } catch {
      // The clipboard may be refused; nothing to tell.
    }
  }

  async function regenerate(message: ChatMessage): Promise<void> {
    if (store.loading || message.streaming) return;
    toast.info('正在重新生成回答');
    await submitter.regenerateResponse(message.id);
  }

  function giveFeedback(message: ChatMessage, feedback: ChatFeedback): void {
    if (message.feedback) return;
    message.feedback = feedback;
    toast.success(feedback === 'like' ? '感谢反馈，我会保持这种回答方式' : '已记录反馈，我会调整回答方式');
  }

  function createTasksFromMemos(request: MemoTasksRequest): void {
    if (store.loading) {
      toast.warning(BUSY_TEXT);
      return;
    }
    tabs.refreshActive(false);
    tabs.add(memoTasksTabLabel(request.memos), 'running');
    options.showTaskCards?.();
    store.drawerCollapsed = false;
    toast.info('已从备忘录新建对话，AI 正在生成任务卡片');
    void submitter.submitPrompt(memoTasksInput(request.memos), { displayInput: memoTasksDisplay(request.memos) });
  }

  function executeTask(request: ExecuteRequest): void {
    if (store.loading) {
      toast.warning(BUSY_TEXT);
      return;
    }
    options.showTaskCards?.();
    store.drawerCollapsed = false;
    const display = executeRequestDisplay(request.task);
    tabs.active.label = firstSentence(display);
    tabs.active.state = 'running';
    toast.info('已发送执行请求');
    void submitter.submitPrompt(buildExecuteRequestText(request.task), { forcedIntent: 'dotodo', displayInput: display });
  }

  onScopeDispose(listenForChatRequests({ memoTasks: createTasksFromMemos, execute: executeTask }));

  /** A memo request from the embedded today view goes the way of one from another window (once per id). */
  function memoRequestFromPage(value: unknown): void {
    window.dispatchEvent(new CustomEvent(MEMO_CREATE_TASKS_EVENT, { detail: value }));
  }

  function toggleSelected(id: string): void {
    const draft = store.pendingTasks.find((item) => item.id === id);
    if (draft) draft.selected = !draft.selected;
  }

  return { store, tabs, memoRequestFromPage, copyReply, regenerate, giveFeedback, selectTab, closeTab, newTab, send, applySelected, toggleSelected, selectedCount, selectedApplicableTaskCount };
}
