import type { TestServer } from "./server.js";

export interface ChatMessageBody {
  role: string;
  content: unknown;
}

export interface StreamAnswer {
  status: number;
  headers: Headers;
  /** The raw "data:" payloads in order ("[DONE]" included); comment lines are left out. */
  data: string[];
  /** The parsed chunks (every data line but "[DONE]"). */
  chunks: Array<Record<string, any>>;
  /** The content deltas joined. */
  content: string;
  /** The whole body text, comments included. */
  raw: string;
}

export function chatBody(messages: ChatMessageBody[], extra: Record<string, unknown> = {}): Record<string, unknown> {
  return { model: "qwen-plus", stream: true, stream_options: { include_usage: true }, temperature: 0, messages, ...extra };
}

export async function postChat(server: TestServer, token: string | undefined, body: unknown, headers: Record<string, string> = {}): Promise<Response> {
  return fetch(`${server.baseUrl}/ai/chat/completions`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Accept: "text/event-stream", ...(token ? { Authorization: `Bearer ${token}` } : {}), ...headers },
    body: typeof body === "string" ? body : JSON.stringify(body),
  });
}

export function readEvents(raw: string): Pick<StreamAnswer, "data" | "chunks" | "content"> {
  const data = raw
    .split("\n")
    .filter((line) => line.startsWith("data: "))
    .map((line) => line.slice(6));
  const chunks = data.filter((line) => line !== "[DONE]").map((line) => JSON.parse(line) as Record<string, any>);
  const content = chunks.map((chunk) => chunk.choices?.[0]?.delta?.content ?? "").join("");
  return { data, chunks, content };
}

/** Posts a chat completion and reads the whole stream. */
export async function streamChat(server: TestServer, token: string | undefined, body: unknown, headers: Record<string, string> = {}): Promise<StreamAnswer> {
  const response = await postChat(server, token, body, headers);
  const raw = await response.text();
  return { status: response.status, headers: response.headers, raw, ...readEvents(raw) };
}

/** The messages of one agent call as the page sends them: instruction, context line, input. */
export function agentMessages(opening: string, input: string, context: Record<string, unknown> = {}, extraInstruction = ""): ChatMessageBody[] {
  return [
    { role: "system", content: `${opening}\n${extraInstruction}`.trim() },
    { role: "system", content: `下面是当前任务上下文，分为两个互相独立的数据集。\n${JSON.stringify({ userPreferences: {}, taskFieldSchema: {}, persistedTasks: [], draftTasks: [], ...context })}` },
    { role: "user", content: input },
  ];
}
