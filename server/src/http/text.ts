import { badRequest } from "./envelope.js";

// Characters that show nothing: white space, control and format characters (zero-width spaces
// and joiners, the byte-order mark, NUL) and the fillers some fonts draw empty.
const INVISIBLE = /[\s\p{Cc}\p{Cf}\p{Z}\u115F\u1160\u2800\u3164\uFFA0]/gu;

/** Whether the text shows nothing at all: empty, white space, or only invisible characters. */
export function isBlank(text: string): boolean {
  return text.replace(INVISIBLE, "").length === 0;
}

/** A required name or title: trimmed, and refused when nothing visible is left. */
export function requiredText(text: string, field: string): string {
  const trimmed = text.trim();
  if (isBlank(trimmed)) throw badRequest("INVALID_REQUEST", `${field} must not be blank`);
  return trimmed;
}

/** Text kept as it was sent, minus the white space around it, or "" when nothing visible is left. */
export function optionalText(text: string): string {
  const trimmed = text.trim();
  return isBlank(trimmed) ? "" : trimmed;
}
