import { performance } from "node:perf_hooks";
import type { FastifyError, FastifyInstance, FastifyReply, FastifyRequest } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ServiceError } from "../http/envelope.js";
import { errorHandler, toServiceError } from "../http/errors.js";
import { type CallRecord, logCall } from "./call-log.js";
import type { AiLimits } from "./limits.js";
import { recogniseAgent } from "./offline/agents.js";
import { readChatRequest } from "./request.js";
import { type CompletionSource, estimatePromptTokens, estimateTokens, type Usage } from "./source.js";
import { CompletionStreamWriter } from "./sse.js";

export const CHAT_BODY_LIMIT_BYTES = 1024 * 1024;

/** Chinese details for refusals that other routes answer with a bare code; the chat shows them. */
const DETAILS: Record<string, string> = {
  UNAUTHORIZED: "请先登录后再使用 AI",
  INVALID_SESSION: "登录已失效，请重新登录",
  PAYLOAD_TOO_LARGE: "请求内容超过 1 MiB",
  INVALID_REQUEST: "请求体不是有效的 JSON",
  PHONE_BINDING_REQUIRED: "请先绑定手机号",
  INACTIVE_USER: "账号不可用",
  UNSUPPORTED_MEDIA_TYPE: "请求体必须是 JSON",
  INTERNAL: "服务暂时不可用，请稍后再试",
};

/** Refusals the framework or the shared hooks word in English (or not at all) get the Chinese detail. */
function chatErrorHandler(error: FastifyError, request: FastifyRequest, reply: FastifyReply) {
  const known = toServiceError(error, request);
  const detail = DETAILS[known.code];
  const readable = known.detail !== undefined && /[\u4e00-\u9fff]/.test(known.detail);
  if (readable || detail === undefined) return errorHandler(error, request, reply);
  return errorHandler(new ServiceError(known.status, known.code, detail) as unknown as FastifyError, request, reply);
}

/**
 * POST /ai/chat/completions: a streamed chat completion from the configured model or the offline
 * responder. Everything that can be refused is refused before the stream opens (an error
 * envelope); a failure after that cuts the stream short so the page never takes it for an answer.
 */
export function registerChatCompletionRoute(api: FastifyInstance, ctx: AppContext, source: CompletionSource, limits: AiLimits): void {
  api.post(
    "/ai/chat/completions",
    { bodyLimit: CHAT_BODY_LIMIT_BYTES, errorHandler: chatErrorHandler },
    async (request, reply) => {
      const started = performance.now();
      const { user } = signedIn(request);
      const chat = readChatRequest(request.body);
      const record: CallRecord = { user: user.id, agent: recogniseAgent(chat.messages) ?? "unknown", model: source.model, durationMs: 0, usage: null, outcome: "ok" };
      const permit = await limits.admit(user.id).catch((error: unknown) => {
        record.outcome = error instanceof ServiceError ? error.code : "limits_failed";
        logCall(ctx.log, record);
        throw error;
      });
      const release = (tokens: number) => permit.finish(tokens).catch((error: unknown) => ctx.log.warn({ err: error }, "[ai] releasing the call's slot failed"));
      const controller = new AbortController();
      const onClose = () => {
        if (!reply.raw.writableFinished) controller.abort();
      };
      reply.raw.on("close", onClose);
      let writer: CompletionStreamWriter | null = null;
      let completionText = 0;
      try {
        const pieces = await source.open(chat, controller.signal);
        reply.hijack();
        writer = new CompletionStreamWriter(reply.raw, source.model);
        writer.open(reply.getHeaders());
        let finishReason = "stop";
        for await (const piece of pieces) {
          if (piece.kind === "content") {
            completionText += estimateTokens(piece.text);
            writer.content(piece.text);
          } else if (piece.kind === "finish") finishReason = piece.reason;
          else record.usage = piece.usage;
        }
        if (controller.signal.aborted) throw new Error("client closed");
        record.usage ??= estimatedUsage(estimatePromptTokens(chat), completionText);
        // The slot is free before the page sees the end, so its next call is not refused.
        await release(record.usage.total_tokens);
        // The closing events go out only once the answer is complete.
        writer.finish(finishReason);
        if (chat.includeUsage) writer.usage(record.usage);
        writer.done();
      } catch (error) {
        record.outcome = controller.signal.aborted ? "client_closed" : error instanceof ServiceError ? error.code : "stream_failed";
        if (writer === null) throw error;
        writer.abort();
      } finally {
        reply.raw.off("close", onClose);
        record.durationMs = Math.round(performance.now() - started);
        logCall(ctx.log, record);
        await release(record.usage?.total_tokens ?? estimatePromptTokens(chat) + completionText);
      }
    },
  );
}

function estimatedUsage(prompt: number, completion: number): Usage {
  return { prompt_tokens: prompt, completion_tokens: completion, total_tokens: prompt + completion };
}
