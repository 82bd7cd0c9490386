// One HTTP exchange, sent by the shell's HTTP client when it can (requests then leave from the
// native side, outside the web view's cross-origin rules), else by the web view's own fetch.
import { errorText, invoke, SHELL_UNAVAILABLE } from './native-bridge';
import { isEngineNetworkMessage, NETWORK_FAILURE_TEXT } from './service-errors';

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

const FETCH_COMMAND = 'http:fetch';

/**
 * Whether the shell's HTTP client never had the request: there is no shell, or it has no such
 * command for this window. Any other failure may come after the request reached the service, so
 * sending it again could make a second to-do or a second message.
 */
function shellCouldNotSend(error: unknown): boolean {
  const message = errorText(error);
  return (
    message === SHELL_UNAVAILABLE ||
    message === `command ${FETCH_COMMAND} not found` ||
    message.startsWith(`command ${FETCH_COMMAND} is not allowed`)
  );
}

// The shell client's words for a request that got no answer.
const SHELL_NETWORK_PREFIX = 'error sending request for url';

/** Whether a failure means the service could not be reached (as opposed to an answer or a timeout). */
export function isNetworkFailure(error: unknown): boolean {
  const message = errorText(error).trim();
  return isEngineNetworkMessage(message) || message.startsWith(SHELL_NETWORK_PREFIX);
}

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

async function exchange(request: HttpRequest, signal: AbortSignal): Promise<HttpResponse> {
  if (!(request.body instanceof FormData)) {
    try {
      return await viaShell(request, request.body);
    } catch (error) {
      if (!shellCouldNotSend(error)) throw error;
      // No shell or no facility: the request never left, so the web view's fetch sends it once.
    }
  }
  return viaFetch(request, signal);
}

async function send(request: HttpRequest, signal: AbortSignal): Promise<HttpResponse> {
  try {
    return await exchange(request, signal);
  } catch (error) {
    if (!isNetworkFailure(error)) throw error;
    // The engine's English says nothing to the user; the console keeps it for whoever looks.
    console.warn('[api-request] network failure', request.method, request.url, errorText(error));
    throw new Error(NETWORK_FAILURE_TEXT, { cause: error });
  }
}

export function sendHttpRequest(request: HttpRequest): Promise<HttpResponse> {
  const controller = new AbortController();
  const sent = send(request, controller.signal);
  if (request.timeoutMs <= 0) return sent;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      controller.abort();
      reject(new Error(request.timeoutMessage));
    }, request.timeoutMs);
    sent.then(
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
