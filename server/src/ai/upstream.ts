import http, { type IncomingMessage } from "node:http";
import https from "node:https";
import type { AiLimitsConfig, AiUpstreamConfig } from "../config.js";
import { ServiceError } from "../http/envelope.js";
import type { ChatRequest } from "./request.js";
import type { CompletionPiece, CompletionSource, Usage } from "./source.js";

const upstreamTimeout = (detail: string) => new ServiceError(504, "AI_UPSTREAM_TIMEOUT", detail);
const upstreamError = (detail: string) => new ServiceError(502, "AI_UPSTREAM_ERROR", detail);

const MAX_WHOLE_ANSWER = 4 * 1024 * 1024;

class IdleUpstream extends Error {
  override name = "IdleUpstream";
}

function numberOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : 0;
}

/** Usage in the OpenAI form, from either naming a provider uses; null when it says nothing. */
function usageOf(value: unknown): Usage | null {
  if (value === null || typeof value !== "object") return null;
  const usage = value as Record<string, unknown>;
  const prompt = numberOf(usage.prompt_tokens) || numberOf(usage.input_tokens);
  const completion = numberOf(usage.completion_tokens) || numberOf(usage.output_tokens);
  const total = numberOf(usage.total_tokens) || prompt + completion;
  return total > 0 ? { prompt_tokens: prompt, completion_tokens: completion, total_tokens: total } : null;
}

/** The pieces one upstream event carries: content, finish reason, usage. Anything else is skipped. */
export function piecesOfEvent(data: string): CompletionPiece[] {
  let event: unknown;
  try {
    event = JSON.parse(data);
  } catch {
    return [];
  }
  if (event === null || typeof event !== "object") return [];
  const record = event as Record<string, unknown>;
  if (record.error !== undefined) throw upstreamError("模型服务在回答中途报错");
  const pieces: CompletionPiece[] = [];
  const choice = Array.isArray(record.choices) ? (record.choices[0] as Record<string, unknown> | undefined) : undefined;
  if (choice && typeof choice === "object") {
    const delta = (choice.delta ?? choice.message) as Record<string, unknown> | undefined;
    if (delta && typeof delta.content === "string" && delta.content.length > 0) pieces.push({ kind: "content", text: delta.content });
    if (typeof choice.finish_reason === "string" && choice.finish_reason.length > 0) pieces.push({ kind: "finish", reason: choice.finish_reason });
  }
  const usage = usageOf(record.usage);
  if (usage) pieces.push({ kind: "usage", usage });
  return pieces;
}

/**
 * Forwards to an OpenAI-compatible chat-completion endpoint with the service's own key. Only the
 * model, messages, temperature and stream settings are sent; the answer's body is relayed piece
 * by piece and an error body (which may echo the key) is never read, only its status.
 */
export class UpstreamModel implements CompletionSource {
  readonly model: string;

  constructor(
    private readonly upstream: AiUpstreamConfig,
    private readonly limits: AiLimitsConfig,
  ) {
    this.model = upstream.model;
  }

  async open(request: ChatRequest, signal: AbortSignal): Promise<AsyncIterable<CompletionPiece>> {
    const response = await this.connect(request, signal);
    if (response.statusCode === undefined || response.statusCode < 200 || response.statusCode >= 300) {
      response.destroy();
      throw upstreamError(`模型服务返回 HTTP ${response.statusCode ?? 0}`);
    }
    // A model that ignores "stream" answers one JSON completion; it is relayed as a single piece.
    if (/application\/json/i.test(String(response.headers["content-type"] ?? ""))) return this.readWhole(response);
    return this.read(response);
  }

  private async *readWhole(response: IncomingMessage): AsyncGenerator<CompletionPiece> {
    let body = "";
    let idle: NodeJS.Timeout | null = null;
    const rearm = () => {
      if (idle) clearTimeout(idle);
      idle = setTimeout(() => response.destroy(new IdleUpstream()), this.limits.idleTimeoutMs);
    };
    response.setEncoding("utf8");
    rearm();
    try {
      for await (const chunk of response as AsyncIterable<string>) {
        rearm();
        body += chunk;
        if (body.length > MAX_WHOLE_ANSWER) throw upstreamError("模型服务的回答过大");
      }
    } finally {
      if (idle) clearTimeout(idle);
      response.destroy();
    }
    yield* piecesOfEvent(body);
  }

  private connect(request: ChatRequest, signal: AbortSignal): Promise<IncomingMessage> {
    const url = new URL(`${this.upstream.baseUrl}/chat/completions`);
    const body = JSON.stringify({
      model: this.upstream.model,
      messages: request.messages,
      ...(request.temperature === null ? {} : { temperature: request.temperature }),
      stream: true,
      // Usage is asked for always: the daily token limit counts it.
      stream_options: { include_usage: true },
    });
    const headers: Record<string, string | number> = {
      "Content-Type": "application/json",
      Accept: "text/event-stream",
      "Content-Length": Buffer.byteLength(body),
    };
    if (this.upstream.apiKey !== null) headers.Authorization = `Bearer ${this.upstream.apiKey}`;
    const client = url.protocol === "https:" ? https : http;
    return new Promise((resolve, reject) => {
      let timer: NodeJS.Timeout | null = null;
      let failure: ServiceError | null = null;
      const arm = (ms: number, error: ServiceError) => {
        if (timer) clearTimeout(timer);
        timer = setTimeout(() => {
          failure = error;
          outgoing.destroy(error);
        }, ms);
      };
      const disarm = () => {
        if (timer) clearTimeout(timer);
        timer = null;
      };
      const outgoing = client.request(url, { method: "POST", headers, signal });
      arm(this.limits.connectTimeoutMs, upstreamTimeout("连接模型服务超时"));
      outgoing.on("socket", (socket) => {
        const connected = () => arm(this.limits.firstByteTimeoutMs, upstreamTimeout("模型服务响应超时"));
        if (!socket.connecting) connected();
        else socket.once(url.protocol === "https:" ? "secureConnect" : "connect", connected);
      });
      outgoing.on("response", (response) => {
        disarm();
        resolve(response);
      });
      outgoing.on("error", (error) => {
        disarm();
        if (signal.aborted) reject(error);
        else reject(failure ?? upstreamError("无法连接模型服务"));
      });
      outgoing.end(body);
    });
  }

  private async *read(response: IncomingMessage): AsyncGenerator<CompletionPiece> {
    let idle: NodeJS.Timeout | null = null;
    const rearm = () => {
      if (idle) clearTimeout(idle);
      idle = setTimeout(() => response.destroy(new IdleUpstream()), this.limits.idleTimeoutMs);
    };
    response.setEncoding("utf8");
    let pending = "";
    rearm();
    try {
      for await (const chunk of response as AsyncIterable<string>) {
        rearm();
        pending += chunk;
        const lines = pending.split("\n");
        pending = lines.pop() ?? "";
        for (const line of lines) {
          const trimmed = line.trim();
          if (!trimmed.startsWith("data:")) continue;
          const data = trimmed.slice(5).trim();
          if (data === "[DONE]") return;
          if (data.length > 0) yield* piecesOfEvent(data);
        }
      }
      const last = pending.trim();
      if (last.startsWith("data:") && last.slice(5).trim() !== "[DONE]") yield* piecesOfEvent(last.slice(5).trim());
    } finally {
      if (idle) clearTimeout(idle);
      response.destroy();
    }
  }
}
