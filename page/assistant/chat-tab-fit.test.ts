import { describe, expect, test } from 'vitest';
import { fittingTabCount, tabWindow } from './chat-tab-fit';

describe('fitting chat tabs', () => {
  test.each([
    [100, 1],
    [34 + 154, 1],
    [34 + 154 * 2 + 8, 2],
    [34 + 154 * 3 + 16, 3],
    [34 + 154 * 3 + 15, 2],
  ])('a %i px bar fits %i tabs', (width, count) => {
    expect(fittingTabCount(width)).toBe(count);
  });

  const threeFit = 34 + 154 * 3 + 16;
  test.each([
    [6, 5, { shown: [3, 4, 5], hidden: [0, 1, 2] }],
    [6, 1, { shown: [0, 1, 2], hidden: [3, 4, 5] }],
    [6, 3, { shown: [1, 2, 3], hidden: [0, 4, 5] }],
    [2, 1, { shown: [0, 1], hidden: [] }],
  ])('%i tabs with tab %i active', (count, active, expected) => {
    expect(tabWindow(count, active, threeFit)).toEqual(expected);
  });
});
