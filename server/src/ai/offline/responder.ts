import type { Clock } from "../../clock.js";
import type { ChatRequest } from "../request.js";
import { type CompletionPiece, type CompletionSource, estimatePromptTokens, estimateTokens } from "../source.js";
import { readAgentCall } from "./agent-call.js";
import { answerAgent } from "./answers.js";
import { recogniseAgent } from "./agents.js";

export const OFFLINE_MODEL = "quorvel-offline";
const PIECE_LENGTH = 6;

/** The answer split into short pieces (whole characters), as a model streams it. */
export function piecesOf(text: string): string[] {
  const characters = Array.from(text);
  const pieces: string[] = [];
  for (let index = 0; index < characters.length; index += PIECE_LENGTH) pieces.push(characters.slice(index, index + PIECE_LENGTH).join(""));
  return pieces;
}

const UNKNOWN_AGENT_REPLY = "我现在以离线模式运行，没有连接语言模型，只能处理 Quorvel 助手的固定请求。";

/** The answer the offline responder gives to a request: deterministic for the same messages and local time. */
export function offlineAnswer(request: ChatRequest, clockSeconds: number): string {
  const agent = recogniseAgent(request.messages);
  if (!agent) return UNKNOWN_AGENT_REPLY;
  return answerAgent(readAgentCall(agent, request.messages, clockSeconds));
}

/**
 * Answers every agent without a model, in that agent's output contract, so the assistant works
 * with no network and tests have a predictable peer. It says so where it talks to the user.
 */
export class OfflineResponder implements CompletionSource {
  readonly model = OFFLINE_MODEL;

  constructor(private readonly clock: Clock) {}

  async open(request: ChatRequest, signal: AbortSignal): Promise<AsyncIterable<CompletionPiece>> {
    const text = offlineAnswer(request, this.clock());
    const prompt = estimatePromptTokens(request);
    const completion = estimateTokens(text);
    return (async function* (): AsyncGenerator<CompletionPiece> {
      for (const piece of piecesOf(text)) {
        if (signal.aborted) return;
        yield { kind: "content", text: piece };
      }
      yield { kind: "finish", reason: "stop" };
      yield { kind: "usage", usage: { prompt_tokens: prompt, completion_tokens: completion, total_tokens: prompt + completion } };
    })();
  }
}
