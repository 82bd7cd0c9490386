import { describe, expect, it } from 'vitest';
import { activeSectionId } from './settings-navigation';

const sections = [
  { id: 'profile', top: 0, height: 200 },
  { id: 'security', top: 220, height: 300 },
  { id: 'general', top: 540, height: 400 },
];

describe('the active settings section', () => {
  it.each([
    ['at the top, the first', { scrollTop: 0, clientHeight: 600, scrollHeight: 1000 }, 'profile'],
    ['the line (96 px down) inside the second', { scrollTop: 150, clientHeight: 600, scrollHeight: 1000 }, 'security'],
    ['in a gap, the nearest top', { scrollTop: 110, clientHeight: 600, scrollHeight: 1000 }, 'security'],
    ['a short view uses 28 % of its height', { scrollTop: 200, clientHeight: 100, scrollHeight: 1000 }, 'security'],
    ['scrolled to the end, the last', { scrollTop: 397, clientHeight: 600, scrollHeight: 1000 }, 'general'],
  ])('%s', (_name, scroll, expected) => {
    expect(activeSectionId(sections, scroll)).toBe(expected);
  });

  it('no sections, no answer', () => {
    expect(activeSectionId([], { scrollTop: 0, clientHeight: 10, scrollHeight: 10 })).toBeNull();
  });
});
