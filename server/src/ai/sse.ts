import crypto from "node:crypto";
import type { ServerResponse } from "node:http";
import type { Usage } from "./source.js";

export const KEEP_ALIVE_INTERVAL_MS = 5_000;

/**
 * Writes a chat-completion stream in the OpenAI wire form: "data: " + chunk JSON per event,
 * "data: [DONE]" at the end, and a comment line whenever nothing was written for five seconds,
 * so a reader with an idle limit does not give up on a model that is still thinking.
 */
export class CompletionStreamWriter {
  private readonly id = `chatcmpl-${crypto.randomUUID().replaceAll("-", "")}`;
  private readonly created = Math.floor(Date.now() / 1000);
  private keepAlive: NodeJS.Timeout | null = null;

  constructor(
    private readonly response: ServerResponse,
    private readonly model: string,
    private readonly keepAliveMs = KEEP_ALIVE_INTERVAL_MS,
  ) {}

  /** Sends the status and headers at once (plus the CORS headers already set on the reply). */
  open(headers: Record<string, string | number | string[] | undefined>): void {
    this.response.writeHead(200, {
      ...headers,
      "Content-Type": "text/event-stream; charset=utf-8",
      "Cache-Control": "no-cache, no-transform",
      Connection: "keep-alive",
      "X-Accel-Buffering": "no",
    });
    this.response.flushHeaders();
    this.response.socket?.setNoDelay(true);
    this.write(this.chunk([{ index: 0, delta: { role: "assistant", content: "" }, finish_reason: null }]));
  }

  content(text: string): void {
    if (text.length > 0) this.write(this.chunk([{ index: 0, delta: { content: text }, finish_reason: null }]));
  }

  finish(reason: string): void {
    this.write(this.chunk([{ index: 0, delta: {}, finish_reason: reason }]));
  }

  usage(usage: Usage): void {
    this.write(this.chunk([], usage));
  }

  done(): void {
    this.stopKeepAlive();
    this.response.end("data: [DONE]\n\n");
  }

  /** Ends the stream without its closing events, so the reader sees a failed read, not a short answer. */
  abort(): void {
    this.stopKeepAlive();
    this.response.destroy();
  }

  private chunk(choices: unknown[], usage?: Usage): string {
    const body = { id: this.id, object: "chat.completion.chunk", created: this.created, model: this.model, choices, ...(usage ? { usage } : {}) };
    return `data: ${JSON.stringify(body)}\n\n`;
  }

  private write(text: string): void {
    if (this.response.destroyed || this.response.writableEnded) return;
    this.response.write(text);
    this.armKeepAlive();
  }

  private armKeepAlive(): void {
    this.stopKeepAlive();
    this.keepAlive = setTimeout(() => this.write(": keep-alive\n\n"), this.keepAliveMs);
  }

  private stopKeepAlive(): void {
    if (this.keepAlive) clearTimeout(this.keepAlive);
    this.keepAlive = null;
  }
}
