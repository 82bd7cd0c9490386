// The agents of the assistant: how each one is called and named in traces.
import { apiBaseUrl } from '../foundation/deployment-settings';
import { readJson } from '../foundation/storage';
import { HOME_SETTINGS_KEY } from '../foundation/storage-keys';
import type { AgentKey } from './instructions';

export type ContextVariant = 'general' | 'task';

export interface AgentSpec {
  traceName: string;
  temperature: number;
  context: ContextVariant;
  history: boolean;
}

export const AGENTS: Record<AgentKey, AgentSpec> = {
  intent: { traceName: 'intent_recognition_agent', temperature: 0, context: 'general', history: false },
  chat: { traceName: 'chat_response_agent', temperature: 0.2, context: 'general', history: true },
  memo: { traceName: 'memo_create_agent', temperature: 0.2, context: 'general', history: true },
  dotodoReview: { traceName: 'dotodo_review_agent', temperature: 0, context: 'general', history: true },
  dotodo: { traceName: 'dotodo_response_agent', temperature: 0.2, context: 'general', history: true },
  todoIntent: { traceName: 'todo_intent_recognition_agent', temperature: 0, context: 'task', history: false },
  clarify: { traceName: 'todo_clarification_agent', temperature: 0, context: 'task', history: false },
  todoExecutor: { traceName: 'todo_execution_agent', temperature: 0, context: 'task', history: false },
  applyReview: { traceName: 'todo_apply_review_agent', temperature: 0, context: 'task', history: false },
  finalResponse: { traceName: 'todo_final_response_agent', temperature: 0.2, context: 'task', history: false },
  suggestions: { traceName: 'suggestion_agent', temperature: 0.2, context: 'general', history: false },
  todayNextStep: { traceName: 'today_next_step_agent', temperature: 0, context: 'general', history: false },
};

export const PROMPT_VERSION = 'v1.0';
export const DEFAULT_MODEL = 'qwen-plus';
export const AI_PROVIDER = 'dashscope';
export const CHAT_COMPLETIONS_PATH = '/ai/chat/completions';

export interface AssistantSettings {
  model: string;
  baseUrl: string;
  provider: string;
}

export function loadSettings(): AssistantSettings {
  const stored = readJson<unknown>(HOME_SETTINGS_KEY, null);
  const model =
    stored !== null && typeof stored === 'object' && typeof (stored as { model?: unknown }).model === 'string'
      ? (stored as { model: string }).model.trim()
      : '';
  return { model: model || DEFAULT_MODEL, baseUrl: apiBaseUrl().replace(/\/+$/, ''), provider: AI_PROVIDER };
}

export function chatCompletionsUrl(settings: AssistantSettings): string {
  return `${settings.baseUrl}${CHAT_COMPLETIONS_PATH}`;
}
