import type { ChatRequest } from "./request.js";

export interface Usage {
  prompt_tokens: number;
  completion_tokens: number;
  total_tokens: number;
}

/** One step of a model's answer, normalised from whatever the model sent. */
export type CompletionPiece =
  | { kind: "content"; text: string }
  | { kind: "finish"; reason: string }
  | { kind: "usage"; usage: Usage };

/**
 * Where answers come from: the configured model or the offline responder. `open` settles once
 * the answer can start (a refusal before that throws a ServiceError, so the caller can still
 * answer with an error envelope); the pieces then follow as they arrive. The signal aborts both.
 */
export interface CompletionSource {
  readonly model: string;
  open(request: ChatRequest, signal: AbortSignal): Promise<AsyncIterable<CompletionPiece>>;
}

const CJK = /[\u3000-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef]/u;

/** A deterministic token estimate: one per CJK character, one per four other visible characters. */
export function estimateTokens(text: string): number {
  let cjk = 0;
  let other = 0;
  for (const char of text) {
    if (CJK.test(char)) cjk += 1;
    else if (char.trim() !== "") other += 1;
  }
  return cjk + Math.ceil(other / 4);
}

export function estimatePromptTokens(request: ChatRequest): number {
  return request.messages.reduce((sum, message) => sum + 4 + estimateTokens(message.content), 0);
}
