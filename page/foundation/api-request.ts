// The one request function through which the page talks to the service.
import { ApiError } from './api-error';
import { toSnakeCaseKeys } from './case-conversion';
import { apiBaseUrl } from './deployment-settings';
import { sendHttpRequest, type HeaderList } from './http-transport';
import { getToken } from './storage';

export const DEFAULT_REQUEST_TIMEOUT_MS = 30000;
export const INVALID_JSON_MESSAGE = 'Invalid JSON response';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface RequestOptions {
  method?: HttpMethod;
  /** A plain object (sent as JSON with snake-case keys) or a multipart form (sent unchanged). */
  body?: unknown;
  /** Extra headers, applied after the defaults so they can replace them. */
  headers?: Record<string, string>;
  /** A bearer token to use instead of the stored one. */
  token?: string | null;
  /** 0 or less: no limit. */
  timeoutMs?: number;
}

interface Envelope {
  code?: unknown;
  msg?: unknown;
  data?: unknown;
}

function setHeader(headers: HeaderList, name: string, value: string): void {
  const index = headers.findIndex(([existing]) => existing.toLowerCase() === name.toLowerCase());
  if (index >= 0) headers.splice(index, 1);
  headers.push([name, value]);
}

function maskToken(token: string): string {
  return `${token.slice(0, 10)}...${token.slice(-4)}`;
}

function maskAuthorization(value: string): string {
  const blank = value.indexOf(' ');
  if (blank < 0) return '<present>';
  return `${value.slice(0, blank)} ${maskToken(value.slice(blank + 1))}`;
}

/** A copy of an answer for the console: bearer tokens (of sign-in answers) are masked as in the headers. */
function loggedAnswer(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(loggedAnswer);
  if (value === null || typeof value !== 'object') return value;
  const logged: Record<string, unknown> = {};
  for (const [key, inner] of Object.entries(value)) {
    logged[key] = key === 'token' && typeof inner === 'string' ? maskToken(inner) : loggedAnswer(inner);
  }
  return logged;
}

function loggedHeaders(headers: HeaderList): Record<string, string> {
  const logged: Record<string, string> = {};
  for (const [name, value] of headers) {
    logged[name] = name.toLowerCase() === 'authorization' ? maskAuthorization(value) : value;
  }
  return logged;
}

type LoggedFormValue = string | { kind: 'file'; name: string; type: string; size: number };

function loggedForm(form: FormData): { type: 'multipart/form-data'; fields: Record<string, LoggedFormValue[]> } {
  const fields: Record<string, LoggedFormValue[]> = {};
  form.forEach((value, name) => {
    const entry: LoggedFormValue =
      typeof value === 'string' ? value : { kind: 'file', name: value.name, type: value.type, size: value.size };
    (fields[name] ??= []).push(entry);
  });
  return { type: 'multipart/form-data', fields };
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function numericCode(value: unknown): number | null {
  if (value === undefined || value === null || value === '') return null;
  const code = Number(value);
  return Number.isFinite(code) ? code : null;
}

/** Calls `path` under the service base URL and returns the envelope's `data`. */
export async function apiRequest<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const method = options.method ?? 'GET';
  const url = `${apiBaseUrl()}${path.startsWith('/') ? path : `/${path}`}`;
  // A multipart form gets its content type, with the boundary, from the transport.
  const headers: HeaderList = options.body instanceof FormData ? [] : [['Content-Type', 'application/json']];
  for (const [name, value] of Object.entries(options.headers ?? {})) setHeader(headers, name, value);
  const token = options.token || getToken();
  if (token) setHeader(headers, 'Authorization', `Bearer ${token}`);

  let body: string | FormData | null = null;
  let loggedBody: unknown;
  if (options.body instanceof FormData) {
    body = options.body;
    loggedBody = loggedForm(options.body);
  } else if (options.body !== undefined) {
    loggedBody = toSnakeCaseKeys(options.body);
    body = JSON.stringify(loggedBody);
  }
  console.info('[api-request]', method, url, { headers: loggedHeaders(headers), body: loggedBody });

  const timeoutMs = options.timeoutMs ?? DEFAULT_REQUEST_TIMEOUT_MS;
  const response = await sendHttpRequest({
    method,
    url,
    headers,
    body,
    timeoutMs,
    timeoutMessage: `Request timed out after ${timeoutMs}ms`,
  });

  let parsed: unknown;
  try {
    parsed = JSON.parse(response.body);
  } catch {
    console.error('[api-request]', INVALID_JSON_MESSAGE, response.body);
    throw new Error(INVALID_JSON_MESSAGE);
  }
  console.info('[api-request]', 'json', loggedAnswer(parsed));
  const envelope: Envelope = parsed !== null && typeof parsed === 'object' ? (parsed as Envelope) : {};

  if (response.status < 200 || response.status > 299) {
    const message = text(envelope.msg) || `HTTP ${response.status}`;
    const code = numericCode(envelope.code) ?? response.status;
    throw new ApiError(message, response.status, code, message);
  }
  const envelopeCode = numericCode(envelope.code);
  if (envelopeCode !== 0) {
    // An answer without a numeric code is no envelope at all; its HTTP status is all there is.
    const code = envelopeCode ?? response.status;
    throw new ApiError(text(envelope.msg) || 'Request failed', code, code, text(envelope.msg));
  }
  return envelope.data as T;
}
