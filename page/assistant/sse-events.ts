// Reads a chat-completion event stream: bytes to UTF-8 text across chunk borders, text to lines
// (the unfinished last line waits for the next chunk), "data:" lines to text pieces and usage.

export interface TokenUsage {
  inputTokens: number;
  outputTokens: number;
  totalTokens: number;
}

export interface StreamEvent {
  piece: string;
  usage: TokenUsage | null;
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);
const present = (value: unknown) => typeof value === 'number' && Number.isFinite(value);

export function readUsage(value: unknown): TokenUsage | null {
  if (value === null || typeof value !== 'object') return null;
  const usage = value as Record<string, unknown>;
  const inputTokens = count(present(usage.prompt_tokens) ? usage.prompt_tokens : usage.input_tokens);
  const outputTokens = count(present(usage.completion_tokens) ? usage.completion_tokens : usage.output_tokens);
  const totalTokens = present(usage.total_tokens) ? count(usage.total_tokens) : inputTokens + outputTokens;
  if (inputTokens === 0 && outputTokens === 0 && totalTokens === 0) return null;
  return { inputTokens, outputTokens, totalTokens };
}

function firstChoiceText(event: Record<string, unknown>): string {
  const choices = event.choices;
  if (!Array.isArray(choices) || choices.length === 0) return '';
  const choice = choices[0] as Record<string, unknown> | null;
  if (choice === null || typeof choice !== 'object') return '';
  const delta = choice.delta as Record<string, unknown> | undefined;
  if (delta && typeof delta.content === 'string') return delta.content;
  const message = choice.message as Record<string, unknown> | undefined;
  return message && typeof message.content === 'string' ? message.content : '';
}

/** One line of the stream, or null when it carries nothing. */
export function readEventLine(line: string): StreamEvent | null {
  const trimmed = line.trim();
  if (!trimmed.startsWith('data:')) return null;
  const data = trimmed.slice(5).trim();
  if (data === '' || data === '[DONE]') return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(data);
  } catch {
    return { piece: data, usage: null };
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    return { piece: typeof parsed === 'string' ? parsed : data, usage: null };
  }
  const event = parsed as Record<string, unknown>;
  return { piece: firstChoiceText(event), usage: readUsage(event.usage) };
}

/** Turns byte chunks into complete lines. */
export class StreamLineSplitter {
  private readonly decoder = new TextDecoder('utf-8');
  private pending = '';

  /** The complete lines the chunk finishes. */
  push(chunk: Uint8Array): string[] {
    this.pending += this.decoder.decode(chunk, { stream: true });
    const lines = this.pending.split('\n');
    this.pending = lines.pop() ?? '';
    return lines;
  }

  /** Whatever is left at the end, as a last line. */
  finish(): string[] {
    this.pending += this.decoder.decode();
    const rest = this.pending;
    this.pending = '';
    return rest === '' ? [] : [rest];
  }
}
