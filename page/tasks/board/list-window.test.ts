import { describe, expect, test } from 'vitest';
import { deriveBoardRows } from './board-rows';
import { boardTask } from './board-test-tasks';
import { layoutList, visibleRange } from './list-window';

const subtasks = [
  { id: 's1', name: '一', completed: false },
  { id: 's2', name: '二', completed: false },
];
const groups = [
  { name: 'A', tasks: deriveBoardRows([boardTask({ id: 'a1', subtasks, expanded: true }), boardTask({ id: 'a2', subtasks })]) },
  { name: 'B', tasks: deriveBoardRows([boardTask({ id: 'b1' })]) },
];

describe('list layout', () => {
  test('headers, rows, the subtasks of expanded rows and footers, with their offsets and group spans', () => {
    const layout = layoutList(groups, new Set());
    expect(layout.items.map((item) => item.key)).toEqual(['h:A', 't:a1', 's:a1:s1', 's:a1:s2', 't:a2', 'f:A', 'h:B', 't:b1', 'f:B']);
    expect(layout.offsets).toEqual([0, 40, 80, 114, 148, 188, 228, 268, 308, 348]);
    expect(layout.groupSpans).toEqual([
      { top: 0, bottom: 228 },
      { top: 228, bottom: 348 },
    ]);
  });

  test('a collapsed group keeps only its header', () => {
    expect(layoutList(groups, new Set(['A'])).items.map((item) => item.key)).toEqual(['h:A', 'h:B', 't:b1', 'f:B']);
  });

  test.each([
    ['the top of a long list', 0, 400, { start: 0, end: 23 }],
    ['the middle', 20000, 400, { start: 488, end: 523 }],
    ['the end', 40000, 400, { start: 988, end: 1000 }],
  ])('%s renders only the items near the view', (_name, scrollTop, height, expected) => {
    const many = [{ name: 'G', tasks: deriveBoardRows(Array.from({ length: 998 }, (_, index) => boardTask({ id: `t${index}` }))) }];
    expect(visibleRange(layoutList(many, new Set()), scrollTop, height)).toEqual(expected);
  });
});
