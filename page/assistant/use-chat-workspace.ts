// The chat workspace of the main window: its tabs, submissions, attachments, the applying and
// deleting of draft cards, and the requests from other windows, over the window's workspace store
// and controller.
import { computed, reactive, ref, watch, onScopeDispose } from 'vue';
import type { AnalyticsContext } from '../foundation/analytics/analytics-client';
import {
  reportAiResponseFeedback,
  reportAiResponseRegenerateClick,
  reportAiTaskDraftApplied,
  reportExecuteAssistantClick,
  reportMemoCreated,
  reportSuggestedReplyUsed,
} from '../foundation/analytics/analytics-events';
import { apiRequest } from '../foundation/api-request';
import { useAuthStore } from '../foundation/auth-store';
import { getToken } from '../foundation/storage';
import { toast } from '../foundation/toast';
import { DOTODO_REQUEST_EVENT, type DotodoRequest } from '../tasks/dotodo-request';
import { batchDeleteTodos } from '../tasks/todo-api';
import { currentSessionUserId, removeCachedTodos } from '../tasks/todo-cache';
import { isServiceId } from '../tasks/task-vocabulary';
import { useWorkspaceController } from '../tasks/workspace-controller';
import { flushWorkspaceSnapshot, holdWorkspaceSaves, useWorkspaceStore, type DraftTask } from '../tasks/workspace-store';
import { attachmentRemovedText, attachmentsAddedText, withAttachments, type ChosenFile } from './chat-attachments';
import { APPLIED_TEXT, applySelectedDrafts, isApplicable } from './chat-apply';
import { deleteSelectedDrafts } from './chat-delete';
import { firstSentence, makeMessage, NEW_CHAT_GREETING, type ChatFeedback, type ChatMessage } from './chat-records';
import { chatRunReporter } from './chat-run-reports';
import { ChatSubmitter, type SubmitOptions } from './chat-submit';
import { ChatTabs } from './chat-tabs';
import { saveComposerMemo } from './composer-memo';
import { createMemoFromChatSentence } from './memo-from-chat';
import { listenForChatRequests, type ExecuteRequest, type MemoTasksRequest } from './chat-requests';
import { createMemo } from './memo-api';
import { upsertCachedMemo } from './memo-cache';
import { MEMO_CREATED_EVENT } from './memo-list';
import { MEMO_CREATE_TASKS_EVENT } from './memo-record';
import { memoTasksDisplay, memoTasksInput, memoTasksTabLabel } from './memo-task-input';
import { applyReviewDisplay, buildApplyReviewText, buildExecuteRequestText, executeRequestDisplay, loadSettings, runAgentWorkflow } from './pipeline';
import { TraceQueue } from './trace-queue';
import type { AppliedTaskEntry } from './forced-inputs';

export const SENT_TEXT = '已发送，AI 正在识别意图';
export const SUGGESTION_SENT_TEXT = '已发送建议，AI 正在识别意图';
export const BUSY_TEXT = 'AI 正在处理上一轮对话，请稍后再试';
export const EXECUTE_FAILED_TEXT = '执行请求发送失败';
export const EXECUTE_NEEDS_STORED_TASK = '任务入库后才能执行';

export interface ChatWorkspaceOptions {
  /** Brings the draft cards into view (a request from another window is about to fill them). */
  showTaskCards?: () => void;
}

export function useChatWorkspace(options: ChatWorkspaceOptions = {}) {
  const store = useWorkspaceStore();
  const controller = useWorkspaceController();
  const auth = useAuthStore();
  const tabs = reactive(new ChatTabs(store)) as ChatTabs;
  if (store.messages.length === 0) store.messages = [makeMessage('assistant', NEW_CHAT_GREETING)];
  tabs.refreshActive();

  const analytics = (): AnalyticsContext => ({ token: getToken(), userId: auth.userId ?? currentSessionUserId() });
  const traces = new TraceQueue({
    store,
    token: getToken,
    post: (path, body, timeoutMs) => apiRequest(path, { method: 'POST', body, timeoutMs }),
  });

  const submitter = new ChatSubmitter({
    store,
    tabs,
    runWorkflow: (request) => runAgentWorkflow(request),
    token: getToken,
    userId: currentSessionUserId,
    createMemo: (sentence, token, userId) => createMemoFromChatSentence(sentence, token, userId),
    saveNow: flushWorkspaceSnapshot,
    holdSaves: holdWorkspaceSaves,
    report: chatRunReporter({ context: analytics, settings: loadSettings, traces }),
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

  /** Marks the active tab running, named after the text when it has no question yet. */
  function markActiveRunning(text: string): void {
    const tab = tabs.active;
    if (!store.messages.some((message) => message.role === 'user')) tab.label = firstSentence(text) || tab.label;
    tab.state = 'running';
  }

  async function send(text: string, submitOptions: SubmitOptions = {}): Promise<void> {
    if (!text.trim() || store.loading) return;
    markActiveRunning(text);
    toast.info(SENT_TEXT);
    await submitter.submitPrompt(text, submitOptions);
  }

  async function sendQuickReply(message: ChatMessage, text: string, position: number): Promise<void> {
    if (!text.trim() || store.loading) return;
    reportSuggestedReplyUsed(analytics(), { chatSessionId: store.traceSessionId, replyId: `reply_${message.id}_${position}` });
    markActiveRunning(text);
    toast.info(SUGGESTION_SENT_TEXT);
    await submitter.submitPrompt(text, { selectedSuggestionId: position });
  }

  /** Checks the cards just applied for clashes and gaps; skipped while the assistant is busy. */
  async function reviewAppliedTasks(entries: readonly AppliedTaskEntry[]): Promise<void> {
    if (entries.length === 0 || store.loading) return;
    await submitter.submitPrompt(buildApplyReviewText(entries), {
      forcedIntent: 'todo',
      displayInput: applyReviewDisplay(entries),
      traceAppliedTargets: entries,
    });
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
    if (entries === null) {
      toast.error(store.taskBoardRemoteError);
      return;
    }
    const kept = entries.filter((entry) => entry.action !== 'delete');
    if (kept.length > 0) {
      reportAiTaskDraftApplied(analytics(), { draftIds: kept.map((entry) => entry.draftId ?? ""), appliedTaskCount: kept.length, isFirstAiTaskDraft: false });
    }
    if (store.taskBoardRemoteError) toast.error(store.taskBoardRemoteError);
    else toast.success(APPLIED_TEXT);
    await reviewAppliedTasks(entries);
  }

  /** Deletes the selected drafts and the stored tasks behind them; the view has asked first. */
  async function deleteSelected(): Promise<boolean> {
    const ok = await deleteSelectedDrafts({
      store,
      batchDelete: (ids) => batchDeleteTodos(ids),
      removeCached: (ids) => removeCachedTodos(ids, 'task-board'),
    });
    if (!ok) toast.error(store.taskBoardRemoteError);
    return ok;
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
    reportAiResponseRegenerateClick(analytics(), { chatSessionId: store.traceSessionId, messageId: message.id });
    tabs.active.state = 'running';
    toast.info('正在重新生成回答');
    await submitter.regenerateResponse(message.id);
  }

  function giveFeedback(message: ChatMessage, feedback: ChatFeedback): void {
    if (message.feedback) return;
    message.feedback = feedback;
    reportAiResponseFeedback(analytics(), { messageId: message.id, feedback });
    toast.success(feedback === 'like' ? '感谢反馈，我会保持这种回答方式' : '已记录反馈，我会调整回答方式');
  }

  function addAttachments(files: readonly ChosenFile[]): number {
    const { list, added } = withAttachments(store.attachments, files);
    if (added > 0) store.attachments = list;
    toast.info(attachmentsAddedText(added));
    return added;
  }

  function removeAttachment(id: string): void {
    const next = store.attachments.filter((attachment) => attachment.id !== id);
    if (next.length === store.attachments.length) return;
    store.attachments = next;
    toast.info(attachmentRemovedText(next.length));
  }

  // One memo save at a time.
  const savingMemo = ref(false);
  async function addPromptToMemos(): Promise<void> {
    if (savingMemo.value) return;
    savingMemo.value = true;
    try {
      const outcome = await saveComposerMemo(store.promptText, {
        token: getToken,
        createMemo,
        announce: async (memo) => {
          store.promptText = '';
          await upsertCachedMemo(memo, 'home');
          window.dispatchEvent(new CustomEvent(MEMO_CREATED_EVENT, { detail: memo }));
          reportMemoCreated(analytics(), { memoId: String(memo.id ?? ''), memoSource: 'manual' });
        },
      });
      if (outcome.ok) toast.success(outcome.text);
      else if (outcome.kind === 'warning') toast.warning(outcome.text);
      else toast.error(outcome.text);
    } finally {
      savingMemo.value = false;
    }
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
    // The run marks the new tab complete (or failed) when it ends.
    void submitter.submitPrompt(memoTasksInput(request.memos), { displayInput: memoTasksDisplay(request.memos) });
  }

  function executeTask(request: ExecuteRequest): void {
    if (store.loading) {
      toast.warning(BUSY_TEXT);
      return;
    }
    reportExecuteAssistantClick(analytics(), { entry: request.entry });
    options.showTaskCards?.();
    store.drawerCollapsed = false;
    const display = executeRequestDisplay(request.task);
    tabs.active.label = firstSentence(display);
    tabs.active.state = 'running';
    toast.info('已发送执行请求');
    // A failed run shows its failure in the chat and marks the tab failed; only a request that
    // could not be sent at all needs a word of its own.
    const tabId = tabs.activeId;
    void doTodo(request.task, display).catch((error: unknown) => {
      tabs.setState(tabId, 'failed');
      toast.error((error instanceof Error && error.message) || EXECUTE_FAILED_TEXT);
    });
  }

  /** Hands a task to the assistant's execution chain. */
  function doTodo(task: ExecuteRequest['task'], display = executeRequestDisplay(task)) {
    return submitter.submitPrompt(buildExecuteRequestText(task), { forcedIntent: 'dotodo', displayInput: display });
  }

  onScopeDispose(listenForChatRequests({ memoTasks: createTasksFromMemos, execute: executeTask }));

  /** A memo request from the embedded today view goes the way of one from another window (once per id). */
  function memoRequestFromPage(value: unknown): void {
    window.dispatchEvent(new CustomEvent(MEMO_CREATE_TASKS_EVENT, { detail: value }));
  }

  /** Why a card's "帮我执行" is unavailable, or null when it can run. */
  function executeBlockedReason(draft: DraftTask): string | null {
    if (store.loading || draft.pendingAction === 'delete' || !isServiceId(draft.remoteTaskId)) return EXECUTE_NEEDS_STORED_TASK;
    return null;
  }

  /** A card's "帮我执行": an execute request for its stored task, heard like one from another window. */
  function executeCard(draft: DraftTask): void {
    if (executeBlockedReason(draft) !== null) return;
    const now = Date.now();
    const request: DotodoRequest = {
      id: `dotodo_task_${draft.id}_${now}`,
      createdAt: now,
      entry: 'task_card',
      task: {
        title: draft.title,
        notes: draft.notes,
        startAt: draft.startAt,
        dueAt: draft.dueAt,
        priority: draft.priority,
        status: draft.status,
        group: draft.group,
        source: draft.source,
        subtasks: draft.subtasks.map((sub) => ({ title: sub.name, completed: sub.completed })),
      },
    };
    window.dispatchEvent(new CustomEvent(DOTODO_REQUEST_EVENT, { detail: request }));
  }

  function toggleSelected(id: string): void {
    const draft = store.pendingTasks.find((item) => item.id === id);
    if (draft) draft.selected = !draft.selected;
  }

  return {
    store,
    tabs,
    memoRequestFromPage,
    copyReply,
    regenerate,
    giveFeedback,
    selectTab,
    closeTab,
    newTab,
    send,
    sendQuickReply,
    applySelected,
    deleteSelected,
    reviewAppliedTasks,
    executeCard,
    executeBlockedReason,
    addAttachments,
    removeAttachment,
    addPromptToMemos,
    savingMemo,
    toggleSelected,
    selectedCount,
    selectedApplicableTaskCount,
  };
}
