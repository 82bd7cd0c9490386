import { ServiceError } from "../http/envelope.js";

export type ChatRole = "system" | "user" | "assistant";

export interface ChatMessage {
  role: ChatRole;
  content: string;
}

/** A chat-completion request as the service uses it: the page's `model` is read but never used. */
export interface ChatRequest {
  messages: ChatMessage[];
  temperature: number | null;
  includeUsage: boolean;
}

export const MAX_MESSAGES = 64;
const ROLES: readonly ChatRole[] = ["system", "user", "assistant"];

const invalid = (detail: string) => new ServiceError(400, "INVALID_REQUEST", detail);

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** Checks the body by hand so that every refusal names the fault in words the chat can show. */
export function readChatRequest(body: unknown): ChatRequest {
  if (!isObject(body)) throw invalid("请求体必须是 JSON 对象");
  if (body.stream !== true) throw invalid("stream 必须为 true");
  const { messages } = body;
  if (!Array.isArray(messages) || messages.length < 1 || messages.length > MAX_MESSAGES) {
    throw invalid(`messages 必须是 1 到 ${MAX_MESSAGES} 条消息`);
  }
  const read: ChatMessage[] = messages.map((message, index) => {
    if (!isObject(message)) throw invalid(`第 ${index + 1} 条消息格式错误`);
    if (typeof message.role !== "string" || !ROLES.includes(message.role as ChatRole)) {
      throw invalid(`第 ${index + 1} 条消息的 role 必须是 system、user 或 assistant`);
    }
    if (typeof message.content !== "string") throw invalid(`第 ${index + 1} 条消息的 content 必须是文本`);
    return { role: message.role as ChatRole, content: message.content };
  });
  let temperature: number | null = null;
  if (body.temperature !== undefined && body.temperature !== null) {
    if (typeof body.temperature !== "number" || !Number.isFinite(body.temperature) || body.temperature < 0 || body.temperature > 2) {
      throw invalid("temperature 必须在 0 到 2 之间");
    }
    temperature = body.temperature;
  }
  if (body.model !== undefined && typeof body.model !== "string") throw invalid("model 必须是文本");
  const options = body.stream_options;
  if (options !== undefined && options !== null && !isObject(options)) throw invalid("stream_options 必须是对象");
  const includeUsage = isObject(options) && options.include_usage === true;
  return { messages: read, temperature, includeUsage };
}
