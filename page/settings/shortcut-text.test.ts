import { describe, expect, it } from 'vitest';
import { normalizeShortcut, shortcutFromKey, shortcutOrDefault } from './shortcut-text';

describe('shortcut text', () => {
  it.each([
    ['control+alt+space', 'Ctrl+Alt+Space'],
    ['未设置', ''],
    ['未设置 Ctrl + K', 'Ctrl+K'],
    ['Cmd+Shift+Spacebar', 'Ctrl+Shift+Space'],
    ['Alt+空格', 'Alt+Space'],
    ['CmdOrCtrl+option+p', 'CommandOrControl+Alt+P'],
    ['super+escape', 'Ctrl+Esc'],
    ['meta++x', 'Ctrl+X'],
    ['Ctrl+F5', 'Ctrl+F5'],
  ])('%s → %s', (input, expected) => {
    expect(normalizeShortcut(input)).toBe(expected);
  });

  it('a missing or empty shortcut is the default', () => {
    expect(shortcutOrDefault(null)).toBe('Ctrl+Alt+Space');
    expect(shortcutOrDefault('  ')).toBe('Ctrl+Alt+Space');
  });

  const key = (over: Partial<Parameters<typeof shortcutFromKey>[0]>) => ({
    key: '',
    code: '',
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...over,
  });
  it.each([
    ['Meta and Space count as Ctrl', key({ key: ' ', code: 'Space', metaKey: true }), 'Ctrl+Space'],
    ['Shift and a letter by its code', key({ key: 'K', code: 'KeyK', shiftKey: true, ctrlKey: true }), 'Ctrl+Shift+K'],
    ['Alt keeps the digit, not the symbol it makes', key({ key: '¡', code: 'Digit1', altKey: true }), 'Alt+1'],
    ['a modifier alone records nothing', key({ key: 'Control', code: 'ControlLeft', ctrlKey: true }), null],
    ['no modifier records nothing', key({ key: 'k', code: 'KeyK' }), null],
  ])('recording: %s', (_name, event, expected) => {
    expect(shortcutFromKey(event)).toBe(expected);
  });
});
