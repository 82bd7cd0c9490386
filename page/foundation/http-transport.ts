// One HTTP exchange, sent by the shell's HTTP client when it can (requests then leave from the
// native side, outside the web view's cross-origin rules), else by the web view's own fetch.
import { invoke } from './native-bridge';

export type HeaderList = Array<[name: string, value: string]>;

export interface HttpRequest {
  method: string;
  url: string;
  headers: HeaderList;
  /** Text, or a multipart form, which only the web view's fetch can carry. */
  body: string | FormData | null;
  /** 0 or less: no limit. */
  timeoutMs: number;
  /** The error message when the limit passes. */
  timeoutMessage: string;
}

export interface HttpResponse {
  status: number;
  statusText: string;
  headers: HeaderList;
  body: string;
}

export const NO_FETCH_MESSAGE = 'No fetch implementation available';

function isHeaderList(value: unknown): value is HeaderList {
  return (
    Array.isArray(value) &&
    value.every((pair) => Array.isArray(pair) && typeof pair[0] === 'string' && typeof pair[1] === 'string')
  );
}

async function viaShell(request: HttpRequest, body: string | null): Promise<HttpResponse> {
  const answer = await invoke<Partial<HttpResponse> | null>('http:fetch', {
    method: request.method,
    url: request.url,
    headers: request.headers,
    body,
    timeout: Math.max(0, request.timeoutMs),
  });
  if (!answer || typeof answer.status !== 'number' || typeof answer.body !== 'string') {
    throw new Error('the shell answered an HTTP request without status or body');
  }
  return {
    status: answer.status,
    statusText: typeof answer.statusText === 'string' ? answer.statusText : '',
    headers: isHeaderList(answer.headers) ? answer.headers : [],
    body: answer.body,
  };
}

async function viaFetch(request: HttpRequest, signal: AbortSignal): Promise<HttpResponse> {
  if (typeof globalThis.fetch !== 'function') throw new Error(NO_FETCH_MESSAGE);
  const response = await globalThis.fetch(request.url, {
    method: request.method,
    headers: request.headers,
    body: request.body,
    signal,
  });
  const headers: HeaderList = [];
  response.headers.forEach((value, name) => headers.push([name, value]));
  return { status: response.status, statusText: response.statusText, headers, body: await response.text() };
}

async function send(request: HttpRequest, signal: AbortSignal): Promise<HttpResponse> {
  if (!(request.body instanceof FormData)) {
    try {
      return await viaShell(request, request.body);
    } catch {
      // No shell, no facility yet, or the shell could not make the request: try once more below.
    }
  }
  return viaFetch(request, signal);
}

export function sendHttpRequest(request: HttpRequest): Promise<HttpResponse> {
  const controller = new AbortController();
  const exchange = send(request, controller.signal);
  if (request.timeoutMs <= 0) return exchange;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      controller.abort();
      reject(new Error(request.timeoutMessage));
    }, request.timeoutMs);
    exchange.then(
      (response) => {
        clearTimeout(timer);
        resolve(response);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}
