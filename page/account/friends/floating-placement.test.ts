import { describe, expect, it } from 'vitest';
import { FLOATING, placeFloating, type Box } from './floating-placement';

const windowBounds: Box = { left: 0, top: 0, right: 1200, bottom: 800 };
const at = (left: number, top: number, width = 80, height = 24): Box => ({ left, top, right: left + width, bottom: top + height });

describe('placeFloating', () => {
  it.each([
    ['room below: 8 px under the trigger', at(100, 100), { left: 100, top: 132, side: 'below', maxHeight: 420 }],
    ['near the bottom: above the trigger', at(100, 700), { left: 100, top: 272, side: 'above', maxHeight: 420 }],
    ['at the right edge: pulled in by the margin', at(1150, 100), { left: 876, top: 132, side: 'below' }],
    ['at the left edge: pushed in by the margin', at(-40, 100), { left: 12, side: 'below' }],
    ['220 px below is enough to open below, shorter', at(100, 536), { top: 568, side: 'below', maxHeight: 220 }],
  ])('board picker: %s', (_name, anchor, expected) => {
    expect(placeFloating({ anchor, bounds: windowBounds, ...FLOATING.boardPicker })).toMatchObject(expected);
  });

  it('a short window: above, as tall as the room there, clamped to the top margin', () => {
    const short: Box = { left: 0, top: 0, right: 1200, bottom: 450 };
    expect(placeFloating({ anchor: at(100, 250), bounds: short, ...FLOATING.boardPicker })).toMatchObject({ top: 12, side: 'above', maxHeight: 230 });
  });

  it.each([
    ['opens under its button, right edges lined up', at(300, 100, 24, 24), { left: 192, top: 130, side: 'below' }],
    ['flips above at the drawer bottom', at(300, 560, 24, 24), { left: 192, top: 438, side: 'above' }],
    ['stays inside the drawer on the left', at(60, 100, 24, 24), { left: 28 }],
  ])('friend menu inside the drawer: %s', (_name, anchor, expected) => {
    const drawer: Box = { left: 20, top: 40, right: 400, bottom: 600 };
    expect(placeFloating({ anchor, bounds: drawer, ...FLOATING.friendMenu })).toMatchObject(expected);
  });

  it('the completion popover needs only 180 px below', () => {
    expect(placeFloating({ anchor: at(500, 570), bounds: windowBounds, ...FLOATING.completion })).toMatchObject({ side: 'below', top: 602, maxHeight: 186 });
    expect(placeFloating({ anchor: at(500, 600), bounds: windowBounds, ...FLOATING.completion }).side).toBe('above');
  });
});
