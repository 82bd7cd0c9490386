// Small helpers over the origin's local storage, shared by every window of the app.
import { AUTH_TOKEN_KEY } from './storage-keys';

/** The parsed value under `key`, or `fallback` when it is absent, empty, damaged or unreadable. */
export function readJson<T>(key: string, fallback: T): T {
  try {
    const text = window.localStorage.getItem(key);
    if (text === null || text === '') return fallback;
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

/** Stores the JSON text of `value`; a full or unavailable storage is not the caller's problem. */
export function writeJson(key: string, value: unknown): void {
  try {
    const text = JSON.stringify(value);
    if (text === undefined) return;
    window.localStorage.setItem(key, text);
  } catch {
    // Persistence is best effort: the in-memory state stays authoritative.
  }
}

export function removeKey(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Nothing to undo when the storage cannot be reached.
  }
}

/** The raw bearer token of the session (stored as plain text, not JSON). */
export function getToken(): string | null {
  return window.localStorage.getItem(AUTH_TOKEN_KEY);
}

export function setToken(token: string | null | undefined): void {
  if (token) window.localStorage.setItem(AUTH_TOKEN_KEY, token);
  else window.localStorage.removeItem(AUTH_TOKEN_KEY);
}

export function hasToken(): boolean {
  return Boolean(getToken());
}
