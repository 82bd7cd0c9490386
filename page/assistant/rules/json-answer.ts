// Lenient reading of a language model's answer: the JSON sits somewhere in the text, maybe wrapped
// in prose or a code fence, maybe cut off. Nothing here throws.

export type JsonObject = Record<string, unknown>;

export function isJsonObject(value: unknown): value is JsonObject {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function parseBetween(text: string, open: string, close: string): unknown {
  const first = text.indexOf(open);
  const last = text.lastIndexOf(close);
  if (first < 0 || last <= first) return undefined;
  try {
    return JSON.parse(text.slice(first, last + 1)) as unknown;
  } catch {
    return undefined;
  }
}

/** The object from the answer's first "{" to its last "}", or null when that is not a plain object. */
export function readJsonObject(answer: unknown): JsonObject | null {
  if (typeof answer !== 'string') return null;
  const value = parseBetween(answer, '{', '}');
  return isJsonObject(value) ? value : null;
}

/** The array from the answer's first "[" to its last "]", or null. */
export function readJsonArray(answer: unknown): unknown[] | null {
  if (typeof answer !== 'string') return null;
  const value = parseBetween(answer, '[', ']');
  return Array.isArray(value) ? value : null;
}

/** The first of the named fields that is present (not undefined or null). */
export function pickField(source: JsonObject, names: readonly string[]): unknown {
  for (const name of names) {
    if (Object.prototype.hasOwnProperty.call(source, name) && source[name] !== undefined && source[name] !== null) {
      return source[name];
    }
  }
  return undefined;
}

/** A trimmed text, or "" for anything that is not a string. */
export function readText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The first named field that holds a non-empty text, trimmed; "" when none does. */
export function readTextField(source: JsonObject, names: readonly string[]): string {
  for (const name of names) {
    const text = Object.prototype.hasOwnProperty.call(source, name) ? readText(source[name]) : '';
    if (text !== '') return text;
  }
  return '';
}

/** The non-empty trimmed strings of a list; anything else gives []. */
export function readTextList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.map(readText).filter((text) => text !== '');
}

/** A boolean field, or undefined when the named fields hold none. */
export function readBooleanField(source: JsonObject, names: readonly string[]): boolean | undefined {
  for (const name of names) {
    const value = Object.prototype.hasOwnProperty.call(source, name) ? source[name] : undefined;
    if (typeof value === 'boolean') return value;
  }
  return undefined;
}
