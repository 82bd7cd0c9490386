import { beforeEach, describe, expect, it, vi } from 'vitest';

const apiRequest = vi.hoisted(() => vi.fn());
vi.mock('../foundation/api-request', () => ({ apiRequest }));

import { completeRepeatOccurrence, fetchAllPages, listTodos, moveSubtask, patchTodo, replaceParticipants } from './todo-api';

beforeEach(() => apiRequest.mockReset().mockResolvedValue({}));

describe('service operations', () => {
  it('build their paths, queries and bodies', async () => {
    await listTodos({ scope: 'all', sort: 'manual', page: 2, page_size: 100 });
    await patchTodo('a/b', { name: 'x' });
    await completeRepeatOccurrence('t1', 1700000000);
    await replaceParticipants('t1', ['u2']);
    await moveSubtask('t1', 's1', { previous_subtask_id: null, next_subtask_id: 's2' });
    expect(apiRequest.mock.calls).toEqual([
      ['/todos?scope=all&sort=manual&page=2&page_size=100'],
      ['/todos/a%2Fb', { method: 'PATCH', body: { name: 'x' } }],
      ['/todos/t1/repeat-occurrences/1700000000/complete', { method: 'POST' }],
      ['/todos/t1/participants', { method: 'PUT', body: { participant_user_ids: ['u2'] } }],
      ['/todos/t1/subtasks/s1/move', { method: 'POST', body: { previous_subtask_id: null, next_subtask_id: 's2' } }],
    ]);
  });

  it.each([
    ['an empty page', [[1, 2], [3, 4], []], undefined, [1, 2, 3, 4]],
    ['has_next false', [[1, 2], [3, 4]], false, [1, 2]],
    ['a short page', [[1, 2], [3]], undefined, [1, 2, 3]],
  ])('paging stops at %s', async (_name, pages, hasNext, expected) => {
    const fetchPage = vi.fn(async (page: number) => ({ items: pages[page - 1], has_next: hasNext }));
    expect(await fetchAllPages(fetchPage, 2)).toEqual(expected);
  });
});
