import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ServiceTodo } from './task-record';

const todo = (id: string, fields: Partial<ServiceTodo> = {}): ServiceTodo => ({ id, name: id, start_at: 1_900_000_000, ...fields });

let invoke: ReturnType<typeof vi.fn>;

// Each test starts with a module that has sent nothing yet.
async function freshList() {
  vi.resetModules();
  return import('./native-reminder-list');
}

const sentIds = () =>
  invoke.mock.calls
    .filter(([command]) => command === 'sync_task_reminders')
    .map(([, args]) => (args as { todos: ServiceTodo[] }).todos.map((item) => item.id));

beforeEach(() => {
  invoke = vi.fn(async () => null);
  window.__QUORVEL__ = { label: 'main', invoke, emit: vi.fn(async () => undefined), listen: vi.fn() } as never;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('syncNativeReminders', () => {
  it('sends a list the native side already took only when what it reads has changed', async () => {
    const { syncNativeReminders } = await freshList();
    await syncNativeReminders([todo('a'), todo('b')], null);
    // A field the scheduler does not read changed: nothing to send.
    await syncNativeReminders([todo('a', { description: '新的描述' }), todo('b')], null);
    await syncNativeReminders([todo('a'), todo('b', { start_at: 1_900_000_600 })], null);
    await syncNativeReminders([todo('a')], null);
    await syncNativeReminders([], null);
    await syncNativeReminders([], null);
    expect(sentIds()).toEqual([['a', 'b'], ['a', 'b'], ['a'], []]);
  });

  it('sends a list again after the native side failed to take it', async () => {
    const { syncNativeReminders } = await freshList();
    invoke.mockRejectedValueOnce(new Error('state file not writable'));
    await syncNativeReminders([todo('a')], null);
    await syncNativeReminders([todo('a')], null);
    await syncNativeReminders([todo('a')], null);
    expect(sentIds()).toEqual([['a'], ['a']]);
    expect(console.error).toHaveBeenCalledWith('[task-reminder] sync native reminders failed', 'state file not writable');
  });
});
