// One streamed call of the chat-completion endpoint: the answer's text pieces are passed on as
// they arrive, the whole text and the last usage are returned. A call that hangs is cut off.
import type { HeaderList } from '../foundation/http-transport';
import { readEventLine, StreamLineSplitter, type TokenUsage } from './sse-events';
import { openStreamingRequest, type StreamingRequest, type StreamingResponse } from './streaming-http';

export const NOT_SIGNED_IN_MESSAGE = '请先登录后再使用 AI';
export const EMPTY_RESPONSE_MESSAGE = 'AI 响应为空';
export const REQUEST_FAILED_PREFIX = 'AI 请求失败: ';
export const CALL_TIMEOUT_MS = 45000;
export const IDLE_TIMEOUT_MS = 15000;
export const ABORTED_MESSAGE = 'AI request aborted';

export interface ChatMessage {
  role: 'system' | 'user' | 'assistant';
  content: string;
}

export interface CompletionRequest {
  url: string;
  token: string | null | undefined;
  model: string;
  temperature: number;
  messages: ChatMessage[];
  onText?: (piece: string) => void;
  signal?: AbortSignal;
}

export interface CompletionResult {
  text: string;
  usage: TokenUsage | null;
}

export interface CompletionTimeouts {
  callMs: number;
  idleMs: number;
}

export type StreamOpener = (request: StreamingRequest) => Promise<StreamingResponse>;

async function readWholeBody(response: StreamingResponse): Promise<string> {
  const decoder = new TextDecoder('utf-8');
  let text = '';
  for (let chunk = await response.read(); chunk !== null; chunk = await response.read()) {
    text += decoder.decode(chunk, { stream: true });
  }
  return text + decoder.decode();
}

function failureMessage(status: number, body: string): string {
  const trimmed = body.trim();
  if (trimmed === '') return `${REQUEST_FAILED_PREFIX}HTTP ${status}`;
  try {
    const parsed = JSON.parse(trimmed) as unknown;
    const msg = parsed !== null && typeof parsed === 'object' ? (parsed as { msg?: unknown }).msg : undefined;
    if (typeof msg === 'string' && msg.trim() !== '') return `${REQUEST_FAILED_PREFIX}${msg.trim()}`;
  } catch {
    // Not JSON: the raw text is the message.
  }
  return `${REQUEST_FAILED_PREFIX}${body}`;
}

/**
 * Calls the endpoint and reads its event stream. Rejects on a missing token, an HTTP failure, an
 * empty body, the call limit, an idle stream, a network failure or the caller's abort.
 */
export async function streamChatCompletion(
  request: CompletionRequest,
  timeouts: CompletionTimeouts = { callMs: CALL_TIMEOUT_MS, idleMs: IDLE_TIMEOUT_MS },
  open: StreamOpener = openStreamingRequest,
): Promise<CompletionResult> {
  if (!request.token) throw new Error(NOT_SIGNED_IN_MESSAGE);
  const headers: HeaderList = [
    ['Content-Type', 'application/json'],
    ['Accept', 'text/event-stream'],
    ['Authorization', `Bearer ${request.token}`],
  ];
  const body = JSON.stringify({
    model: request.model,
    stream: true,
    stream_options: { include_usage: true },
    temperature: request.temperature,
    messages: request.messages.map(({ role, content }) => ({ role, content })),
  });

  let response: StreamingResponse | null = null;
  let ended = false;
  let fail: (error: Error) => void = () => undefined;
  const failure = new Promise<never>((_, reject) => {
    fail = reject;
  });
  failure.catch(() => undefined);
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  const callTimer = setTimeout(() => fail(new Error(`AI request timed out after ${timeouts.callMs}ms`)), timeouts.callMs);
  const restartIdleTimer = () => {
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => fail(new Error(`AI stream idle for ${timeouts.idleMs}ms`)), timeouts.idleMs);
  };
  const onAbort = () => fail(request.signal?.reason instanceof Error ? request.signal.reason : new Error(ABORTED_MESSAGE));
  if (request.signal?.aborted) onAbort();
  request.signal?.addEventListener('abort', onAbort, { once: true });

  try {
    const opening = open({ method: 'POST', url: request.url, headers, body });
    // A request that opens after the call ended is released at once.
    opening.then((late) => ended && late.cancel(), () => undefined);
    response = await Promise.race([opening, failure]);
    if (response.status < 200 || response.status > 299) {
      const text = await Promise.race([readWholeBody(response).catch(() => ''), failure]);
      throw new Error(failureMessage(response.status, text));
    }
    if (!response.hasBody) throw new Error(EMPTY_RESPONSE_MESSAGE);

    const splitter = new StreamLineSplitter();
    let text = '';
    let usage: TokenUsage | null = null;
    const take = (lines: string[]) => {
      for (const line of lines) {
        const event = readEventLine(line);
        if (!event) continue;
        if (event.usage) usage = event.usage;
        if (event.piece !== '') {
          text += event.piece;
          request.onText?.(event.piece);
        }
      }
    };
    restartIdleTimer();
    for (;;) {
      const chunk = await Promise.race([response.read(), failure]);
      if (chunk === null) break;
      restartIdleTimer();
      take(splitter.push(chunk));
    }
    take(splitter.finish());
    return { text, usage };
  } finally {
    ended = true;
    clearTimeout(callTimer);
    clearTimeout(idleTimer);
    request.signal?.removeEventListener('abort', onAbort);
    response?.cancel();
  }
}
