// The catalogue of usage events. Each report function fills in its event's fields and sends
// nothing unless its conditions hold (most events only for a signed-in user).
import { windowLabel } from '../native-bridge';
import {
  reportAnalyticsEvent,
  launchId,
  type AnalyticsContext,
  type AnalyticsEvent,
  type AnalyticsEventType,
  type AnalyticsView,
} from './analytics-client';
import {
  aiRequestNumbers,
  cleanId,
  cleanIds,
  isCreatedByAi,
  normalizeClarificationFields,
  normalizeModifiedFields,
  participantCount,
  stackHash,
  type AiRequestFigures,
} from './analytics-properties';

export const ANALYTICS_VIEWS = {
  app: { name: 'App', path: '/', title: 'Quorvel', module: 'app' },
  auth: { name: 'AuthWindow', path: '/auth', title: '登录注册', module: 'auth' },
  tasks: { name: 'TaskWindow', path: '/tasks', title: '任务', module: 'task' },
  chat: { name: 'ChatPage', path: '/chat', title: 'AI 对话', module: 'chat' },
  memos: { name: 'MemoPage', path: '/memo', title: '备忘录', module: 'memo' },
} as const satisfies Record<string, AnalyticsView>;

function hasUser(context: AnalyticsContext): boolean {
  return cleanId(context.userId) !== '';
}

function send(
  context: AnalyticsContext,
  eventName: string,
  eventType: AnalyticsEventType,
  view: AnalyticsView,
  properties: Record<string, unknown>,
  result?: string,
): void {
  const event: AnalyticsEvent = { eventName, eventType, view, properties };
  if (result !== undefined) event.result = result;
  reportAnalyticsEvent(event, context);
}

// Start and presence.

export function reportAppOpen(context: AnalyticsContext, input: { launchSource?: string; isLoggedIn: boolean }): void {
  send(context, 'app_open', 'track', ANALYTICS_VIEWS.app, {
    launch_id: launchId,
    launch_source: input.launchSource || 'manual',
    is_logged_in: input.isLoggedIn,
  }, 'success');
}

export function reportUserActive(context: AnalyticsContext, input: { activeSource: string; registeredAt?: string | number | null }): void {
  if (!hasUser(context)) return;
  send(context, 'user_active', 'track', ANALYTICS_VIEWS.app, {
    active_source: input.activeSource,
    registered_at: input.registeredAt ?? '',
  }, 'success');
}

// Sign-in.

export function reportAuthPageView(context: AnalyticsContext, input: { entry: string; isPhoneBinding: boolean }): void {
  send(context, 'auth_page_view', 'page_view', ANALYTICS_VIEWS.auth, {
    entry: input.entry,
    is_phone_binding: input.isPhoneBinding,
  });
}

export function reportAuthMethodClick(context: AnalyticsContext, input: { method: string; scene?: string | null }): void {
  send(context, 'auth_method_click', 'click', ANALYTICS_VIEWS.auth, { method: input.method, scene: input.scene ?? '' });
}

export function reportWechatLoginQrShow(context: AnalyticsContext, input: { state: string; expiresAt: number | string }): void {
  send(context, 'wechat_login_qr_show', 'exposure', ANALYTICS_VIEWS.auth, { state: input.state, expires_at: input.expiresAt });
}

export function reportSmsCodeRequest(context: AnalyticsContext, input: { scene: string; hasPhone: boolean }): void {
  send(context, 'sms_code_request', 'click', ANALYTICS_VIEWS.auth, { scene: input.scene, has_phone: input.hasPhone });
}

export function reportSmsCodeSendResult(
  context: AnalyticsContext,
  input: { result: string; scene: string; cooldownSeconds?: number | null; errorMessage?: string | null },
): void {
  send(context, 'sms_code_send_result', 'api', ANALYTICS_VIEWS.auth, {
    scene: input.scene,
    cooldown_seconds: input.cooldownSeconds ?? null,
    error_message: input.errorMessage ?? '',
  }, input.result);
}

export function reportSmsCodeSubmit(context: AnalyticsContext, input: { scene: string; method: string }): void {
  send(context, 'sms_code_submit', 'submit', ANALYTICS_VIEWS.auth, { scene: input.scene, method: input.method });
}

export function reportAuthFailed(
  context: AnalyticsContext,
  input: { method: string; scene?: string | null; errorMessage: string },
): void {
  send(context, 'auth_failed', 'error', ANALYTICS_VIEWS.auth, {
    method: input.method,
    scene: input.scene ?? '',
    error_message: input.errorMessage,
  }, 'fail');
}

// Pages.

export function reportPageView(
  context: AnalyticsContext,
  input: { name: string; path: string; title: string; module: string; from?: string | null; properties?: Record<string, unknown> },
): void {
  const view = { name: input.name, path: input.path, title: input.title, module: input.module };
  send(context, 'page_view', 'page_view', view, { from: input.from ?? '', ...input.properties }, 'success');
}

export function reportPageLoadFailed(
  context: AnalyticsContext,
  input: { page: string; viewName: string; module: string; errorCode: string; errorMessage: string },
): void {
  const view = { name: input.viewName, path: `/${input.page}`, title: input.viewName, module: input.module };
  send(context, 'page_load_failed', 'error', view, {
    page: input.page,
    error_code: input.errorCode,
    error_message: input.errorMessage,
  }, 'fail');
}

// Chat.

export function reportChatMessageSend(
  context: AnalyticsContext,
  input: { chatSessionId: string; messageId: string; messageIndex: number; isFirstMessage: boolean; intent?: string | null },
): void {
  if (!hasUser(context)) return;
  send(context, 'chat_message_send', 'submit', ANALYTICS_VIEWS.chat, {
    chat_session_id: input.chatSessionId,
    message_id: input.messageId,
    message_index: input.messageIndex,
    is_first_message: input.isFirstMessage,
    intent: input.intent ?? '',
  }, 'success');
}

export function reportAiResponseGenerated(
  context: AnalyticsContext,
  input: { chatSessionId: string; messageId: string; intent: string; clarificationFields?: readonly string[] },
): void {
  const chatSessionId = cleanId(input.chatSessionId);
  const messageId = cleanId(input.messageId);
  if (!hasUser(context) || !chatSessionId || !messageId) return;
  send(context, 'ai_response_generated', 'track', ANALYTICS_VIEWS.chat, {
    chat_session_id: chatSessionId,
    message_id: messageId,
    intent: input.intent,
    clarification_fields: normalizeClarificationFields(input.clarificationFields ?? []),
  }, 'success');
}

export function reportAiResponseFeedback(
  context: AnalyticsContext,
  input: { messageId: string; feedback: string; reason?: string | null },
): void {
  const messageId = cleanId(input.messageId);
  if (!hasUser(context) || !messageId) return;
  send(context, 'ai_response_feedback', 'click', ANALYTICS_VIEWS.chat, {
    message_id: messageId,
    feedback: input.feedback,
    reason: input.reason ?? '',
  }, 'success');
}

export function reportAiResponseRegenerateClick(context: AnalyticsContext, input: { chatSessionId: string; messageId: string }): void {
  const chatSessionId = cleanId(input.chatSessionId);
  const messageId = cleanId(input.messageId);
  if (!hasUser(context) || !chatSessionId || !messageId) return;
  send(context, 'ai_response_regenerate_click', 'click', ANALYTICS_VIEWS.chat, {
    chat_session_id: chatSessionId,
    message_id: messageId,
  }, 'success');
}

export function reportSuggestedReplyGenerated(
  context: AnalyticsContext,
  input: { chatSessionId: string; replyCount: number; replyIds?: readonly string[] },
): void {
  const chatSessionId = cleanId(input.chatSessionId);
  if (!hasUser(context) || !chatSessionId || !(input.replyCount > 0)) return;
  send(context, 'suggested_reply_generated', 'track', ANALYTICS_VIEWS.chat, {
    chat_session_id: chatSessionId,
    reply_count: input.replyCount,
    reply_ids: input.replyIds ? cleanIds(input.replyIds) : '',
  }, 'success');
}

export function reportSuggestedReplyUsed(context: AnalyticsContext, input: { chatSessionId: string; replyId: string }): void {
  const chatSessionId = cleanId(input.chatSessionId);
  const replyId = cleanId(input.replyId);
  if (!hasUser(context) || !chatSessionId || !replyId) return;
  send(context, 'suggested_reply_used', 'click', ANALYTICS_VIEWS.chat, {
    chat_session_id: chatSessionId,
    reply_id: replyId,
  }, 'success');
}

export function reportAiClarificationGenerated(
  context: AnalyticsContext,
  input: { chatSessionId: string; clarificationFields: readonly string[] },
): void {
  const chatSessionId = cleanId(input.chatSessionId);
  const fields = normalizeClarificationFields(input.clarificationFields);
  if (!hasUser(context) || !chatSessionId || fields.length === 0) return;
  send(context, 'ai_clarification_generated', 'track', ANALYTICS_VIEWS.chat, {
    chat_session_id: chatSessionId,
    clarification_fields: fields,
  }, 'success');
}

export interface AiRequestFinishedInput extends AiRequestFigures {
  result: string;
  requestId: string;
  provider: string;
  model: string;
  intent?: string | null;
  timeout: boolean;
  failReason?: string | null;
  errorCode?: string | null;
  errorMessage?: string | null;
}

export function reportAiRequestFinished(context: AnalyticsContext, input: AiRequestFinishedInput): void {
  const requestId = cleanId(input.requestId);
  if (!hasUser(context) || !requestId) return;
  const numbers = aiRequestNumbers(input);
  send(context, 'ai_request_finished', 'api', ANALYTICS_VIEWS.chat, {
    request_id: requestId,
    provider: input.provider,
    model: input.model,
    intent: input.intent ?? '',
    input_tokens: numbers.input_tokens,
    output_tokens: numbers.output_tokens,
    total_tokens: numbers.total_tokens,
    input_cost: numbers.input_cost,
    output_cost: numbers.output_cost,
    total_cost: numbers.total_cost,
    duration_ms: numbers.duration_ms,
    internal_call_count: numbers.internal_call_count,
    usage_source: numbers.usage_source,
    timeout: input.timeout,
    fail_reason: input.failReason ?? '',
    error_code: input.errorCode ?? '',
    error_message: input.errorMessage ?? '',
  }, input.result);
}

// Tasks and memos.

export interface ReportedTask {
  id: string;
  priority?: string | null;
  dueAt?: number | null;
  source?: string | null;
  rawInput?: string | null;
  participantUserIds?: readonly unknown[] | null;
  participants?: readonly unknown[] | null;
}

function collaboration(task: ReportedTask) {
  const count = participantCount(task.participantUserIds, task.participants);
  return { count, isCollaboration: count > 0 };
}

export function reportTaskCreated(context: AnalyticsContext, task: ReportedTask): void {
  if (!hasUser(context)) return;
  const { count, isCollaboration } = collaboration(task);
  send(context, 'task_created', 'track', ANALYTICS_VIEWS.tasks, {
    task_id: cleanId(task.id),
    task_source: task.source || 'manual',
    priority: task.priority ?? '',
    has_due_time: task.dueAt !== undefined && task.dueAt !== null,
    is_collaboration: isCollaboration,
    participant_count: count,
    created_by_ai: isCreatedByAi(task.rawInput, task.source),
  }, 'success');
}

export function reportTaskCompleted(
  context: AnalyticsContext,
  task: ReportedTask,
  input: { completedOnce?: boolean; allCollaboratorsCompleted: boolean },
): void {
  const taskId = cleanId(task.id);
  if (!hasUser(context) || !taskId) return;
  send(context, 'task_completed', 'track', ANALYTICS_VIEWS.tasks, {
    task_id: taskId,
    completed_once: input.completedOnce ?? true,
    priority: task.priority ?? '',
    task_source: task.source ?? '',
    is_collaboration: collaboration(task).isCollaboration,
    all_collaborators_completed: input.allCollaboratorsCompleted,
    created_by_ai: isCreatedByAi(task.rawInput, task.source),
  }, 'success');
}

export function reportTaskFieldModified(
  context: AnalyticsContext,
  input: { taskId: string; isAiGenerated: boolean; fields: readonly string[] | Record<string, unknown> },
): void {
  const taskId = cleanId(input.taskId);
  const fields = normalizeModifiedFields(input.fields);
  if (!hasUser(context) || !taskId || fields.length === 0) return;
  send(context, 'task_field_modified', 'submit', ANALYTICS_VIEWS.tasks, {
    task_id: taskId,
    is_ai_generated: input.isAiGenerated,
    modified_fields: fields,
  }, 'success');
}

export function reportMemoCreated(
  context: AnalyticsContext,
  input: { memoId: string; memoSource: string; syncSource?: string | null },
): void {
  const memoId = cleanId(input.memoId);
  if (!hasUser(context) || !memoId) return;
  send(context, 'memo_created', 'track', ANALYTICS_VIEWS.memos, {
    memo_id: memoId,
    memo_source: input.memoSource,
    sync_source: input.syncSource || input.memoSource,
  }, 'success');
}

export function reportExecuteAssistantClick(context: AnalyticsContext, input: { entry: string }): void {
  if (!hasUser(context)) return;
  send(context, 'execute_assistant_click', 'click', ANALYTICS_VIEWS.tasks, { entry: input.entry }, 'success');
}

// Assistant drafts.

export function reportAiTaskDraftGenerated(
  context: AnalyticsContext,
  input: {
    draftIds: readonly string[];
    isFirstAiTaskDraft: boolean;
    generatedTaskCount?: number;
    createdCount: number;
    updatedCount: number;
    deletedCount: number;
  },
): void {
  const draftIds = cleanIds(input.draftIds);
  if (!hasUser(context) || draftIds.length === 0) return;
  send(context, 'ai_task_draft_generated', 'track', ANALYTICS_VIEWS.tasks, {
    draft_id: draftIds[0],
    draft_ids: draftIds,
    generated_task_count: input.generatedTaskCount ?? draftIds.length,
    is_first_ai_task_draft: input.isFirstAiTaskDraft,
    created_count: input.createdCount,
    updated_count: input.updatedCount,
    deleted_count: input.deletedCount,
  }, 'success');
}

export function reportAiTaskDraftApplied(
  context: AnalyticsContext,
  input: { draftIds: readonly string[]; appliedTaskCount?: number; isFirstAiTaskDraft: boolean },
): void {
  const draftIds = cleanIds(input.draftIds);
  if (!hasUser(context) || draftIds.length === 0) return;
  send(context, 'ai_task_draft_applied', 'submit', ANALYTICS_VIEWS.tasks, {
    draft_id: draftIds[0],
    draft_ids: draftIds,
    applied_task_count: input.appliedTaskCount ?? draftIds.length,
    is_first_ai_task_draft: input.isFirstAiTaskDraft,
  }, 'success');
}

export function reportAiTaskDraftModified(
  context: AnalyticsContext,
  input: { draftId: string; taskId?: string | null; fields: readonly string[] | Record<string, unknown> },
): void {
  const draftId = cleanId(input.draftId);
  const fields = normalizeModifiedFields(input.fields);
  if (!hasUser(context) || !draftId || fields.length === 0) return;
  send(context, 'ai_task_draft_modified', 'submit', ANALYTICS_VIEWS.tasks, {
    draft_id: draftId,
    task_id: cleanId(input.taskId),
    modified_fields: fields,
  }, 'success');
}

export function reportAiTaskSplitUsed(
  context: AnalyticsContext,
  input: { draftId: string; taskId?: string | null; subtaskCount: number; source: string },
): void {
  const draftId = cleanId(input.draftId);
  if (!hasUser(context) || !draftId) return;
  send(context, 'ai_task_split_used', 'click', ANALYTICS_VIEWS.tasks, {
    draft_id: draftId,
    task_id: cleanId(input.taskId),
    subtask_count: input.subtaskCount,
    source: input.source,
  }, 'success');
}

// Errors.

/** The view of an error report: this window and where it was. */
export function errorView(module: string): AnalyticsView {
  const fragment = window.location.hash.replace(/^#/, '');
  return {
    name: windowLabel() || 'MainWindow',
    path: fragment || window.location.pathname || '/',
    title: document.title || 'Quorvel',
    module,
  };
}

function errorProperties(errorCode: string, errorMessage: string, stack: string | null | undefined) {
  return {
    error_code: errorCode,
    error_message: errorMessage,
    has_stack: Boolean(stack),
    stack_hash: stackHash(stack),
  };
}

export function reportClientError(
  context: AnalyticsContext,
  input: { module: string; errorCode: string; errorMessage: string; stack?: string | null },
): void {
  send(context, 'client_error', 'error', errorView(input.module), {
    severity: 'error',
    ...errorProperties(input.errorCode, input.errorMessage, input.stack),
    module: input.module,
  }, 'fail');
}

export function reportClientCrash(
  context: AnalyticsContext,
  input: { severity?: string; errorCode: string; errorMessage: string; stack?: string | null },
): void {
  send(context, 'client_crash', 'error', errorView('app'), {
    severity: input.severity || 'fatal',
    ...errorProperties(input.errorCode, input.errorMessage, input.stack),
  }, 'fail');
}
