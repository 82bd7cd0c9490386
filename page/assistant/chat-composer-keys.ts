// When a key in the composer sends the prompt.

export interface ComposerKey {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  isComposing?: boolean;
  keyCode?: number;
}

/**
 * Enter alone sends. While an input method is composing (Chinese is typed that way), Enter
 * confirms a candidate and never sends; some engines only tell by the key code 229.
 */
export function sendsPrompt(event: ComposerKey): boolean {
  if (event.key !== 'Enter') return false;
  if (event.isComposing || event.keyCode === 229) return false;
  return !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
}
