// What each assistant run reports: the usage events of the chat and the drafts, and the trace
// queued for "/ai/intent-attempts".
import type { AnalyticsContext } from '../foundation/analytics/analytics-client';
import {
  reportAiClarificationGenerated,
  reportAiRequestFinished,
  reportAiResponseGenerated,
  reportAiTaskDraftGenerated,
  reportAiTaskSplitUsed,
  reportChatMessageSend,
  reportSuggestedReplyGenerated,
} from '../foundation/analytics/analytics-events';
import type { ChatRunEvent } from './chat-submit';
import { failureTraceBody, successTraceBody, type AssistantSettings } from './pipeline';
import type { TraceQueue } from './trace-queue';

const randomBase36 = (length: number) => {
  let text = '';
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
};

export function makeAiRequestId(nowMs = Date.now()): string {
  return `ai_req_${nowMs.toString(36)}_${randomBase36(6)}`;
}

/** A failure that ran out of time, by its error text. */
export function isTimeoutError(error: string): boolean {
  return /timeout|timed out|idle|abort/i.test(error);
}

export interface ChatRunReportDeps {
  context: () => AnalyticsContext;
  settings: () => AssistantSettings;
  traces: TraceQueue;
  nowMs?: () => number;
}

/** The reporter a submission calls at each step of a run. */
export function chatRunReporter(deps: ChatRunReportDeps): (event: ChatRunEvent) => void {
  const now = deps.nowMs ?? Date.now;
  return (event) => {
    const context = deps.context();
    switch (event.kind) {
      case 'sent':
        reportChatMessageSend(context, {
          chatSessionId: event.sessionId,
          messageId: event.messageId,
          messageIndex: event.messageIndex,
          isFirstMessage: event.isFirstMessage,
        });
        return;
      case 'drafts':
        reportAiTaskDraftGenerated(context, {
          draftIds: event.draftIds,
          isFirstAiTaskDraft: event.isFirstDraft,
          createdCount: event.created,
          updatedCount: event.updated,
          deletedCount: event.deleted,
        });
        if (event.split) {
          reportAiTaskSplitUsed(context, {
            draftId: event.split.id,
            taskId: event.split.remoteTaskId ?? null,
            subtaskCount: event.split.subtasks.length,
            source: event.split.source || 'ai',
          });
        }
        return;
      case 'finished': {
        const { result } = event;
        const missing = result.trace.clarification?.missingFields ?? [];
        reportAiResponseGenerated(context, {
          chatSessionId: event.sessionId,
          messageId: event.messageId,
          intent: result.intent,
          clarificationFields: missing,
        });
        if (missing.length > 0) reportAiClarificationGenerated(context, { chatSessionId: event.sessionId, clarificationFields: missing });
        const replyIds = event.quickReplies.map((_, index) => `reply_${event.messageId}_${index + 1}`);
        reportSuggestedReplyGenerated(context, { chatSessionId: event.sessionId, replyCount: replyIds.length, replyIds });
        const settings = deps.settings();
        reportAiRequestFinished(context, {
          result: 'success',
          requestId: makeAiRequestId(now()),
          provider: settings.provider,
          model: result.trace.modelVersion || settings.model,
          intent: result.intent,
          timeout: false,
          inputTokens: result.trace.usage.inputTokens,
          outputTokens: result.trace.usage.outputTokens,
          totalTokens: result.trace.usage.totalTokens,
          durationMs: now() - event.startedAt,
          internalCallCount: result.trace.skillCalls.length,
        });
        void deps.traces.queueTraceReport(() =>
          successTraceBody({
            sessionId: event.sessionId,
            occurredAt: Math.floor(now() / 1000),
            displayedInput: event.displayInput,
            input: event.input,
            lastAttemptId: deps.traces.lastAttemptId(event.sessionId),
            result,
            hasAppliedTargets: event.appliedTargets.length > 0,
            suggestionId: event.selectedSuggestionId === null ? null : String(event.selectedSuggestionId),
            replyText: event.replyText,
            quickReplies: event.quickReplies,
          }),
        );
        return;
      }
      case 'failed': {
        const settings = deps.settings();
        const timeout = isTimeoutError(event.error);
        const usage = event.trace?.usage;
        reportAiRequestFinished(context, {
          result: timeout ? 'timeout' : 'fail',
          requestId: makeAiRequestId(now()),
          provider: settings.provider,
          model: settings.model,
          intent: event.intent,
          timeout,
          failReason: timeout ? 'provider_timeout' : 'provider_error',
          errorCode: timeout ? 'TIMEOUT' : 'AI_REQUEST_FAILED',
          errorMessage: event.error,
          inputTokens: usage?.inputTokens,
          outputTokens: usage?.outputTokens,
          totalTokens: usage?.totalTokens,
          durationMs: now() - event.startedAt,
          internalCallCount: event.trace?.skillCalls.length ?? 0,
        });
        void deps.traces.queueTraceReport(() =>
          failureTraceBody({
            sessionId: event.sessionId,
            occurredAt: Math.floor(now() / 1000),
            displayedInput: event.displayInput,
            input: event.input,
            lastAttemptId: deps.traces.lastAttemptId(event.sessionId),
            model: settings.model,
            intent: event.intent,
            failureText: event.failureText,
          }),
        );
        return;
      }
    }
  };
}
