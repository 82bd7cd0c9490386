import { describe, expect, test } from 'vitest';
import { placeContextMenu, placeFlipping, placeInlineEditor, placeTimePicker } from './editor-placement';

const WINDOW = { width: 1200, height: 800 };
const rect = (left: number, top: number, width = 100, height = 30) => ({ left, top, bottom: top + height, width });

describe('inline editors', () => {
  test.each([
    ['time in the middle', 'time', rect(300, 100), { left: 300, top: 138, width: 324 }],
    ['time at the right edge', 'time', rect(1100, 100), { left: 1200 - 324 - 14, top: 138, width: 324 }],
    ['time at the bottom edge', 'time', rect(300, 700), { left: 300, top: 800 - 470 - 14, width: 324 }],
    ['notes at the left edge', 'notes', rect(2, 300), { left: 14, top: 338, width: 286 }],
    ['reminder near the bottom', 'reminder', rect(500, 600), { left: 500, top: 800 - 290 - 14, width: 156 }],
    ['status', 'status', rect(500, 200), { left: 500, top: 238, width: 156 }],
    ['priority at the bottom-right corner', 'priority', rect(1150, 780), { left: 1200 - 156 - 14, top: 800 - 240 - 14, width: 156 }],
  ] as const)('%s', (_case, type, trigger, expected) => {
    expect(placeInlineEditor(type, trigger, WINDOW)).toMatchObject(expected);
  });
});

describe('the context menu', () => {
  test.each([
    ['at the pointer', { x: 400, y: 300 }, { left: 400, top: 300 }],
    ['at the right edge', { x: 1190, y: 300 }, { left: 1200 - 132 - 10, top: 300 }],
    ['at the bottom edge', { x: 400, y: 795 }, { left: 400, top: 800 - 118 - 10 }],
    ['at the top-left corner', { x: 0, y: 0 }, { left: 10, top: 10 }],
  ])('%s', (_case, pointer, expected) => {
    expect(placeContextMenu(pointer, WINDOW)).toEqual(expected);
  });
});

describe('the flip rule', () => {
  test.each([
    ['repeat picker with room below', 'repeat', rect(300, 100), { left: 300, width: 286, top: 138, maxHeight: 800 - 14 - 138 }],
    ['repeat picker near the bottom opens above', 'repeat', rect(300, 700), { left: 300, width: 286, bottom: 800 - 700 + 8, maxHeight: 700 - 8 - 14 }],
    ['repeat picker at the right edge', 'repeat', rect(1100, 100), { left: 1200 - 286 - 14, top: 138 }],
    ['list as wide as a wide trigger', 'list', rect(300, 100, 240), { width: 240, top: 137 }],
    ['list at least 180 wide', 'list', rect(300, 100, 90), { width: 180 }],
    // 226 px below, 178 above: less than 236 below but more than above, so below.
    ['below when it has more room than above', 'list', rect(300, 200, 100, 353), { top: 560, maxHeight: 226 }],
    // A tiny room on the chosen side still gives 120 px.
    ['at least 120 px', 'list', rect(300, 20, 100, 750), { top: 777, maxHeight: 120 }],
  ] as const)('%s', (_case, kind, trigger, expected) => {
    expect(placeFlipping(trigger, WINDOW, kind)).toMatchObject(expected);
  });
});

describe('the date-and-time picker', () => {
  test.each([
    ['below its trigger', rect(300, 100), undefined, { left: 300, top: 138, width: 288, height: 370 }],
    ['above when only the room above fits', rect(300, 600), undefined, { top: 600 - 8 - 370 }],
    ['measured height, above', rect(300, 600), 200, { top: 600 - 8 - 200, height: 200 }],
    ['measured height, below', rect(300, 500), 200, { top: 538, height: 200 }],
    ['neither side fits: clamped inside', rect(300, 300, 100, 100), 600, { top: 800 - 600 - 14, height: 600 }],
    ['taller than the window', rect(300, 100), 2000, { height: 800 - 28, top: 14 }],
    ['right edge', rect(1150, 100), undefined, { left: 1200 - 288 - 14 }],
  ])('%s', (_case, trigger, measured, expected) => {
    expect(placeTimePicker(trigger, WINDOW, measured)).toMatchObject(expected);
  });
});
