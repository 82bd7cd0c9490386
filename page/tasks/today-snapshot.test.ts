import { beforeEach, describe, expect, it } from 'vitest';
import { TODAY_VIEW_SNAPSHOT_KEY } from '../foundation/storage-keys';
import { dayStartMs } from './today-calendar';
import { readTodayStart, sampleDay, writeTodaySnapshot } from './today-snapshot';
import { timelineEntries, timelineSections } from './today-timeline';

const TODAY = '2026-06-01';
const NOW = dayStartMs(TODAY) + 12 * 3600 * 1000;

beforeEach(() => localStorage.clear());

describe('what the today view starts from', () => {
  it('starts a new device from the sample day and a damaged snapshot likewise, unless someone is signed in', () => {
    expect(readTodayStart(TODAY, null, NOW).kind).toBe('sample');
    expect(readTodayStart(TODAY, 'u1', NOW).kind).toBe('empty');
    localStorage.setItem(TODAY_VIEW_SNAPSHOT_KEY, '{not json');
    expect(readTodayStart(TODAY, null, NOW).kind).toBe('sample');
  });

  it("never starts from another account's snapshot, nor another day's", () => {
    const { tasks, memos } = sampleDay(TODAY, NOW);
    writeTodaySnapshot({ seedDate: TODAY, userId: 'u1', tasks: tasks.slice(0, 2), memos: memos.slice(0, 1) });
    const mine = readTodayStart(TODAY, 'u1', NOW);
    expect(mine.kind).toBe('snapshot');
    expect(mine.tasks.map((task) => task.name)).toEqual([tasks[0]!.name, tasks[1]!.name]);
    expect(mine.memos).toHaveLength(1);
    expect(readTodayStart(TODAY, 'u2', NOW)).toEqual({ kind: 'empty', tasks: [], memos: [] });
    expect(readTodayStart(TODAY, null, NOW).kind).toBe('empty');
    expect(readTodayStart('2026-06-02', 'u1', NOW).kind).toBe('empty');
  });

  it('drops unreadable entries of a snapshot', () => {
    localStorage.setItem(
      TODAY_VIEW_SNAPSHOT_KEY,
      JSON.stringify({ seedDate: TODAY, userId: 'u1', tasks: [{ key: 'a', id: 'a', name: 'A', priority: 'weird' }, 'junk', { name: 'no id' }], memos: [null, { id: 'm' }] }),
    );
    const start = readTodayStart(TODAY, 'u1', NOW);
    expect(start.tasks.map((task) => [task.key, task.priority])).toEqual([['a', 'medium']]);
    expect(start.memos.map((memo) => memo.id)).toEqual(['m']);
  });

  it('spreads the sample day over every section, with 12 tasks and 8 memos', () => {
    const { tasks, memos } = sampleDay(TODAY, NOW);
    expect(tasks).toHaveLength(12);
    expect(memos).toHaveLength(8);
    expect(tasks.every((task) => task.id.startsWith('todo_'))).toBe(true);
    const sections = timelineSections(timelineEntries(tasks, dayStartMs(TODAY), NOW));
    expect(sections.map((section) => [section.key, section.rows.every((row) => row.kind === 'task')])).toEqual([
      ['previous', true],
      ['crossDay', true],
      ['dawn', true],
      ['morning', true],
      ['afternoon', true],
      ['evening', true],
    ]);
  });
});
