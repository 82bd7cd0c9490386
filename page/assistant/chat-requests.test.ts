import { describe, expect, test, vi } from 'vitest';
import { DOTODO_REQUEST_KEY, MEMO_CREATE_TASKS_REQUEST_KEY } from '../foundation/storage-keys';
import { listenForChatRequests, readExecuteRequest, readMemoTasksRequest } from './chat-requests';

describe('requests from other windows', () => {
  test('memos without id or without both title and content are dropped; a request without memos is ignored', () => {
    const request = readMemoTasksRequest({
      id: 'memo_req_1',
      memos: [{ id: 'm1', title: '买牛奶', content: '' }, { id: '', title: '无 id' }, { id: 'm3', title: ' ', content: '' }, { id: 'm4', content: '正文' }, 'x'],
    });
    expect(request).toEqual({ id: 'memo_req_1', memos: [{ id: 'm1', title: '买牛奶', content: '' }, { id: 'm4', title: '', content: '正文' }] });
    expect(readMemoTasksRequest({ id: 'memo_req_2', memos: [{ id: 'm1' }] })).toBeNull();
    expect(readMemoTasksRequest('garbage')).toBeNull();
  });

  test.each([
    [{ id: 'dotodo_today_1', task: { title: '写周报' } }, 'dotodo_today_1', 'today_task'],
    [{ id: 'dotodo_reminder_1', task: { name: '写周报' } }, 'dotodo_reminder_1', 'task_detail'],
    [{ todo_id: 'abc', todoTitle: '写周报' }, 'abc', 'task_card'],
    [{ todoId: 'dotodo_today_2', entry: 'task_card', todo_title: '写周报' }, 'dotodo_today_2', 'task_card'],
  ])('the execute request %j has id %j and entry %j', (value, id, entry) => {
    expect(readExecuteRequest(value)).toMatchObject({ id, entry, task: { title: '写周报' } });
  });

  test('an execute request keeps the aliases of its task fields and needs a title', () => {
    const request = readExecuteRequest({ task: { title: '写周报', content: '附数据', start_at: 100, due_at: '明天 15:00', subtasks: [{ title: '一', completed: true }] } }, 42);
    expect(request!.id).toMatch(/^dotodo_42_[0-9a-z]{6}$/);
    expect(request!.task).toEqual({ title: '写周报', notes: '附数据', startAt: 100, dueAt: '明天 15:00', subtasks: [{ name: '一', completed: true }] });
    expect(readExecuteRequest({ id: 'x', task: { notes: '无标题' } })).toBeNull();
  });

  test('one request by event and by storage runs once; a stored request is not replayed at start', () => {
    localStorage.setItem(DOTODO_REQUEST_KEY, JSON.stringify({ id: 'dotodo_old', task: { title: '旧请求' } }));
    const execute = vi.fn();
    const memoTasks = vi.fn();
    const stop = listenForChatRequests({ execute, memoTasks });
    const request = { id: 'dotodo_task_1', entry: 'task_card', task: { title: '写周报' } };
    window.dispatchEvent(new CustomEvent('quorvel:dotodo-request', { detail: request }));
    window.dispatchEvent(new StorageEvent('storage', { key: DOTODO_REQUEST_KEY, newValue: JSON.stringify(request) }));
    window.dispatchEvent(new StorageEvent('storage', { key: MEMO_CREATE_TASKS_REQUEST_KEY, newValue: '{not json' }));
    window.dispatchEvent(new StorageEvent('storage', { key: MEMO_CREATE_TASKS_REQUEST_KEY, newValue: JSON.stringify({ id: 'memo_req', memos: [{ id: 'm', title: '备忘' }] }) }));
    expect(execute.mock.calls.map(([call]) => call.id)).toEqual(['dotodo_task_1']);
    expect(memoTasks).toHaveBeenCalledTimes(1);
    stop();
    window.dispatchEvent(new CustomEvent('quorvel:dotodo-request', { detail: { id: 'dotodo_after', task: { title: '停止之后' } } }));
    expect(execute).toHaveBeenCalledTimes(1);
    localStorage.removeItem(DOTODO_REQUEST_KEY);
  });
});
