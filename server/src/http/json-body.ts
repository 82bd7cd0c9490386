import { ServiceError } from "./envelope.js";

/**
 * How deeply objects and arrays may nest in a request body. The page's deepest body (the board's
 * filters) nests a few levels; far deeper bodies only serve to exhaust the recursion of whatever
 * walks them later (validation, copying, storing), so they are refused before any handler runs.
 */
export const MAX_JSON_DEPTH = 32;

/** The deepest nesting of objects and arrays in JSON text, counted without parsing; strings are skipped. */
export function jsonDepthExceeds(text: string, limit: number): boolean {
  let depth = 0;
  let inString = false;
  for (let index = 0; index < text.length; index++) {
    const char = text.charCodeAt(index);
    if (inString) {
      if (char === 0x5c /* \ */) index++;
      else if (char === 0x22 /* " */) inString = false;
      continue;
    }
    if (char === 0x22) inString = true;
    else if (char === 0x7b /* { */ || char === 0x5b /* [ */) {
      if (++depth > limit) return true;
    } else if (char === 0x7d /* } */ || char === 0x5d /* ] */) depth--;
  }
  return false;
}

// A lone surrogate has no UTF-8 form (storing it would silently change it into U+FFFD), and
// PostgreSQL text cannot hold NUL; both can only arrive as \u escapes.
const UNSTORABLE = /[\u0000\p{Cs}]/u;

/** Whether any string in the value, keys included, holds a character no column can keep as sent. */
function holdsUnstorableText(value: unknown): boolean {
  if (typeof value === "string") return UNSTORABLE.test(value);
  if (typeof value !== "object" || value === null) return false;
  if (Array.isArray(value)) return value.some(holdsUnstorableText);
  return Object.entries(value).some(([key, item]) => UNSTORABLE.test(key) || holdsUnstorableText(item));
}

/**
 * Reads a JSON request body: blank is no body; nesting beyond the limit, broken text, NUL and
 * lone surrogates are refused. The depth check comes first, so the walk below stays shallow.
 */
export function parseJsonBody(text: string): unknown {
  if (text.trim().length === 0) return undefined;
  if (jsonDepthExceeds(text, MAX_JSON_DEPTH)) {
    throw new ServiceError(400, "INVALID_REQUEST", `body nests deeper than ${MAX_JSON_DEPTH} levels`);
  }
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new ServiceError(400, "INVALID_REQUEST", "body is not valid JSON");
  }
  if (holdsUnstorableText(value)) {
    throw new ServiceError(400, "INVALID_REQUEST", "body holds a NUL character or a lone surrogate");
  }
  return value;
}
