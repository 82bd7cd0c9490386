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

/** Reads a JSON request body: blank is no body, nesting beyond the limit and broken text are refused. */
export function parseJsonBody(text: string): unknown {
  if (text.trim().length === 0) return undefined;
  if (jsonDepthExceeds(text, MAX_JSON_DEPTH)) {
    throw new ServiceError(400, "INVALID_REQUEST", `body nests deeper than ${MAX_JSON_DEPTH} levels`);
  }
  try {
    return JSON.parse(text);
  } catch {
    throw new ServiceError(400, "INVALID_REQUEST", "body is not valid JSON");
  }
}
