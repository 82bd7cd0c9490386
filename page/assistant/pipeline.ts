// The assistant pipeline as the chat workspace and the today view use it.
export { runAgentWorkflow, WorkflowError } from './workflow';
export type { PrimaryIntent, TodoIntent, WorkflowEnvironment, WorkflowRequest, WorkflowResult, WorkflowTrace } from './workflow';
export { generateTodayNextStep, fallbackNextStep } from './today-next-step';
export type { NextStep, NextStepInput } from './today-next-step';
export { parseAiResponse, composeReply } from './reply-protocol';
export type { ParsedReply } from './reply-protocol';
export type { AiTask, AiTaskFields, AiSubtask, TaskOperation } from './task-operation';
export { loadSettings, PROMPT_VERSION } from './agents';
export type { AssistantSettings } from './agents';
export type { ContextTask, DraftContextTask } from './context';
export type { HistoryMessage } from './agent-runner';
export {
  applyReviewDisplay,
  buildApplyReviewText,
  buildExecuteRequestText,
  executeRequestDisplay,
  type AppliedTaskEntry,
} from './forced-inputs';
export { failureTraceBody, successTraceBody, INTENT_ATTEMPTS_PATH } from './trace-report';
export type { FailureTraceFacts, SuccessTraceFacts } from './trace-report';
