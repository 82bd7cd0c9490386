// The global shortcut as the settings store it: the shell's accelerator words joined by "+".

export const DEFAULT_SHORTCUT = 'Ctrl+Alt+Space';

const PART_NAMES: Readonly<Record<string, string>> = {
  control: 'Ctrl',
  ctrl: 'Ctrl',
  commandorcontrol: 'CommandOrControl',
  commandorctrl: 'CommandOrControl',
  cmdorcontrol: 'CommandOrControl',
  cmdorctrl: 'CommandOrControl',
  alt: 'Alt',
  option: 'Alt',
  shift: 'Shift',
  // The shell's key grabber takes the command key as Ctrl on every platform the app supports.
  command: 'Ctrl',
  cmd: 'Ctrl',
  meta: 'Ctrl',
  super: 'Ctrl',
  mod: 'Ctrl',
  escape: 'Esc',
  space: 'Space',
  spacebar: 'Space',
};

/** A recorded or stored shortcut in the stored form; "" when nothing is left. */
export function normalizeShortcut(value: unknown): string {
  if (typeof value !== 'string') return '';
  let text = value.trim().replace(/^未设置/, '').replace(/\s+/g, '');
  text = text.replace(/\+(Spacebar|空格)$/i, '+Space');
  return text
    .split('+')
    .filter((part) => part !== '')
    .map((part) => PART_NAMES[part.toLowerCase()] ?? (part.length === 1 ? part.toUpperCase() : part))
    .join('+');
}

/** The stored shortcut, or the default when none is stored. */
export function shortcutOrDefault(value: unknown): string {
  return normalizeShortcut(value) || DEFAULT_SHORTCUT;
}

export interface RecordedKey {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIER_KEYS = new Set(['Control', 'Meta', 'Alt', 'Shift', 'AltGraph', 'OS']);

/**
 * The shortcut a key press records, or null while only modifiers are held or no modifier is.
 * Meta counts as Ctrl; Space is named by its code so Shift or Alt cannot turn it into another key.
 */
export function shortcutFromKey(event: RecordedKey): string | null {
  if (MODIFIER_KEYS.has(event.key)) return null;
  const modifiers: string[] = [];
  if (event.ctrlKey || event.metaKey) modifiers.push('Ctrl');
  if (event.altKey) modifiers.push('Alt');
  if (event.shiftKey) modifiers.push('Shift');
  if (modifiers.length === 0) return null;
  let key: string;
  if (event.code === 'Space' || event.key === ' ') key = 'Space';
  else if (/^Key[A-Z]$/.test(event.code)) key = event.code.slice(3);
  else if (/^Digit[0-9]$/.test(event.code)) key = event.code.slice(5);
  else if (/^F\d{1,2}$/.test(event.key)) key = event.key;
  else if (event.key.length === 1) key = event.key.toUpperCase();
  else return null;
  return normalizeShortcut([...modifiers, key].join('+'));
}

/** The shortcut as the platform writes it: symbols on macOS, words elsewhere. */
export function shortcutDisplay(shortcut: string, mac = isMacPlatform()): string {
  if (!mac) return shortcut.split('+').join(' + ');
  const symbols: Record<string, string> = { Ctrl: '⌃', CommandOrControl: '⌘', Alt: '⌥', Shift: '⇧', Space: 'Space', Esc: 'Esc' };
  return shortcut
    .split('+')
    .map((part) => symbols[part] ?? part)
    .join('');
}

function isMacPlatform(): boolean {
  return typeof navigator !== 'undefined' && /Mac/i.test(navigator.platform ?? '');
}
