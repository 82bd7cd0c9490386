import { describe, expect, it } from 'vitest';
import { sameData } from './same-data';

describe('sameData', () => {
  it.each([
    ['equal primitives', 'a', 'a', true],
    ['NaN and NaN', Number.NaN, Number.NaN, true],
    ['null and undefined', null, undefined, false],
    ['0 and "0"', 0, '0', false],
    ['nested equal records', { id: 'T1', subtasks: [{ id: 'S1', done: false }], tags: [] }, { id: 'T1', subtasks: [{ id: 'S1', done: false }], tags: [] }, true],
    ['a changed nested field', { id: 'T1', subtasks: [{ id: 'S1', done: false }] }, { id: 'T1', subtasks: [{ id: 'S1', done: true }] }, false],
    ['the same keys in another order', { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ['a key missing on one side', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ['an extra key', { a: 1 }, { a: 1, b: 2 }, false],
    ['arrays of other lengths', [1, 2], [1, 2, 3], false],
    ['items in another order', [1, 2], [2, 1], false],
    ['an array and an object with its indexes', [1], { 0: 1 }, false],
    ['an object and null', {}, null, false],
  ])('%s', (_name, left, right, expected) => {
    expect(sameData(left, right)).toBe(expected);
    expect(sameData(right, left)).toBe(expected);
  });
});
