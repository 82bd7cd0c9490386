// Removes the markup a model wraps around plain text: protocol blocks, tags, code fences and
// Markdown emphasis. Every step is linear in the text's length, so hostile replies stay cheap.

export const PROTOCOL_TAGS = ['todoOperations', 'quickPrompts', 'work'] as const;
export type ProtocolTag = (typeof PROTOCOL_TAGS)[number];

export interface TaggedBlocks {
  /** The bodies of the complete blocks, in order. */
  bodies: string[];
  /** The text with every block removed; an unterminated opening tag removes the rest of the text. */
  rest: string;
}

/** Splits out every "<tag>…</tag>" block and removes stray closing tags. */
export function takeTaggedBlocks(text: string, tag: string): TaggedBlocks {
  const open = `<${tag}>`;
  const close = `</${tag}>`;
  const bodies: string[] = [];
  let rest = '';
  let position = 0;
  for (;;) {
    const start = text.indexOf(open, position);
    if (start < 0) {
      rest += text.slice(position);
      break;
    }
    rest += text.slice(position, start);
    const end = text.indexOf(close, start + open.length);
    if (end < 0) break;
    bodies.push(text.slice(start + open.length, end));
    position = end + close.length;
  }
  return { bodies, rest: rest.split(close).join('') };
}

const TAG = /<\/?[A-Za-z][A-Za-z0-9_-]*(?:\s[^<>]*)?>/g;

/**
 * The text without the reply protocol's blocks and tags. Other markup stays: the chat renders
 * Markdown, and a reply may quote HTML the user asked for.
 */
export function stripProtocolMarkup(text: string): string {
  let plain = text;
  for (const tag of PROTOCOL_TAGS) plain = takeTaggedBlocks(plain, tag).rest;
  return plain;
}

/** The plain words: protocol blocks, tags, code fences and Markdown emphasis removed. */
export function stripMarkup(text: string): string {
  return stripProtocolMarkup(text)
    .replace(TAG, '')
    .replace(/```[A-Za-z0-9_-]*/g, '')
    .replace(/[`*]/g, '')
    .replace(/^[ \t]{0,3}#{1,6}[ \t]*/gm, '');
}

/** The text without any white space. */
export function removeBlanks(text: string): string {
  return text.replace(/\s+/g, '');
}
