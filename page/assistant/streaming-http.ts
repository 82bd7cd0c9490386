// An HTTP exchange whose body is read piece by piece as it arrives: through the shell's HTTP
// client when it can (requests leave from the native side), else through the web view's fetch.
import { invoke } from '../foundation/native-bridge';
import { NO_FETCH_MESSAGE, type HeaderList } from '../foundation/http-transport';

export interface StreamingRequest {
  method: 'POST' | 'GET';
  url: string;
  headers: HeaderList;
  body: string | null;
}

export interface StreamingResponse {
  status: number;
  /** False when the answer came without any body to read. */
  hasBody: boolean;
  /** The next piece of the body, or null at its end. */
  read(): Promise<Uint8Array | null>;
  /** Stops the request and releases the body; safe to call more than once. */
  cancel(): void;
}

interface NativeStreamHead {
  id?: unknown;
  status?: unknown;
}

function base64Bytes(data: string): Uint8Array {
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

async function viaShell(request: StreamingRequest): Promise<StreamingResponse> {
  const head = await invoke<NativeStreamHead | null>('http:fetch_stream', { ...request, timeout: 0 });
  if (!head || (typeof head.id !== 'number' && typeof head.id !== 'string') || typeof head.status !== 'number') {
    throw new Error('the shell answered a streaming request without id or status');
  }
  const id = head.id;
  let finished = false;
  return {
    status: head.status,
    hasBody: true,
    async read() {
      if (finished) return null;
      const chunk = await invoke<{ data?: unknown } | null>('http:read_chunk', { id });
      if (chunk === null || typeof chunk.data !== 'string') {
        finished = true;
        return null;
      }
      return base64Bytes(chunk.data);
    },
    cancel() {
      if (finished) return;
      finished = true;
      // The body may already be gone on the native side; nothing is left to release then.
      invoke('http:cancel', { id }).catch(() => undefined);
    },
  };
}

async function viaFetch(request: StreamingRequest): Promise<StreamingResponse> {
  if (typeof globalThis.fetch !== 'function') throw new Error(NO_FETCH_MESSAGE);
  const controller = new AbortController();
  const response = await globalThis.fetch(request.url, {
    method: request.method,
    headers: request.headers,
    body: request.body,
    signal: controller.signal,
  });
  const reader = response.body?.getReader() ?? null;
  let finished = false;
  return {
    status: response.status,
    hasBody: reader !== null,
    async read() {
      if (finished || reader === null) return null;
      const { done, value } = await reader.read();
      if (done) {
        finished = true;
        return null;
      }
      return value;
    },
    cancel() {
      if (finished) return;
      finished = true;
      reader?.cancel().catch(() => undefined);
      controller.abort();
    },
  };
}

/**
 * Opens the exchange. A failure of the shell's client (no shell, or the request failed there)
 * sends the same request once more through fetch.
 */
export async function openStreamingRequest(request: StreamingRequest): Promise<StreamingResponse> {
  try {
    return await viaShell(request);
  } catch {
    return viaFetch(request);
  }
}
