// The service's operations on to-dos, subtasks, groups and board settings.
import { apiRequest } from '../foundation/api-request';
import { buildQuery } from '../foundation/query-string';
import type { CreateTodoBody, ServiceSubtask, ServiceTodo } from './task-record';

export interface ServicePage<T> {
  items?: T[];
  total?: number;
  page?: number;
  page_size?: number;
  has_next?: boolean;
}

export interface ServiceTodoGroup {
  id: string;
  name: string;
  is_default?: boolean;
  sort_order?: number;
  deleted_at?: number | null;
}

export type TodoScope = 'all' | 'active' | 'completed' | 'deleted';
export type TodoSort = 'manual' | 'created_asc' | 'created_desc' | 'start_asc' | 'start_desc' | 'due_asc' | 'due_desc';

const todoPath = (id: string) => `/todos/${encodeURIComponent(id)}`;
const occurrencePath = (id: string, occurrenceAt: number) =>
  `${todoPath(id)}/repeat-occurrences/${encodeURIComponent(String(occurrenceAt))}`;
const subtaskPath = (todoId: string, subtaskId: string) => `${todoPath(todoId)}/subtasks/${encodeURIComponent(subtaskId)}`;
const groupPath = (id: string) => `/todo-groups/${encodeURIComponent(id)}`;

// To-dos.

export function listTodos(query: { scope?: TodoScope; sort?: TodoSort; page?: number; page_size?: number } = {}) {
  return apiRequest<ServicePage<ServiceTodo>>(`/todos${buildQuery(query)}`);
}

export function listParticipatingTodos(query: { page?: number; page_size?: number } = {}) {
  return apiRequest<ServicePage<ServiceTodo>>(`/todos/participating${buildQuery(query)}`);
}

export function listTodayTodos(date?: string) {
  return apiRequest<{ date?: string; items?: ServiceTodo[]; total?: number }>(`/todos/today${buildQuery({ date })}`);
}

export const getTodo = (id: string) => apiRequest<ServiceTodo>(todoPath(id));
export const createTodo = (body: CreateTodoBody) => apiRequest<ServiceTodo>('/todos', { method: 'POST', body });
export const patchTodo = (id: string, body: Record<string, unknown>) =>
  apiRequest<ServiceTodo>(todoPath(id), { method: 'PATCH', body });
export const replaceTodo = (id: string, body: Record<string, unknown>) =>
  apiRequest<ServiceTodo>(todoPath(id), { method: 'PUT', body });
export const deleteTodo = (id: string) => apiRequest<unknown>(todoPath(id), { method: 'DELETE' });
export const completeTodo = (id: string) => apiRequest<ServiceTodo>(`${todoPath(id)}/complete`, { method: 'POST' });
export const uncompleteTodo = (id: string) => apiRequest<ServiceTodo>(`${todoPath(id)}/uncomplete`, { method: 'POST' });

export const completeRepeatOccurrence = (id: string, occurrenceAt: number) =>
  apiRequest<ServiceTodo>(`${occurrencePath(id, occurrenceAt)}/complete`, { method: 'POST' });
export const uncompleteRepeatOccurrence = (id: string, occurrenceAt: number) =>
  apiRequest<ServiceTodo>(`${occurrencePath(id, occurrenceAt)}/uncomplete`, { method: 'POST' });
export const listRepeatOccurrences = (id: string, range: { start_at: number; end_at: number }) =>
  apiRequest<ServiceTodo[] | ServicePage<ServiceTodo>>(`${todoPath(id)}/repeat-occurrences${buildQuery(range)}`);
export const patchRepeatOccurrence = (id: string, occurrenceAt: number, body: { manual_status: string }) =>
  apiRequest<ServiceTodo>(occurrencePath(id, occurrenceAt), { method: 'PATCH', body });

export const replaceParticipants = (id: string, participantUserIds: string[]) =>
  apiRequest<ServiceTodo>(`${todoPath(id)}/participants`, { method: 'PUT', body: { participant_user_ids: participantUserIds } });
export const nudgeParticipant = (id: string, userId: string) =>
  apiRequest<unknown>(`${todoPath(id)}/participants/${encodeURIComponent(userId)}/reminders`, { method: 'POST' });
export const moveTodo = (id: string, neighbours: { previous_todo_id: string | null; next_todo_id: string | null }) =>
  apiRequest<ServiceTodo>(`${todoPath(id)}/move`, { method: 'POST', body: neighbours });
export const batchDeleteTodos = (todoIds: string[]) =>
  apiRequest<unknown>('/todos/batch-delete', { method: 'POST', body: { todo_ids: todoIds } });

// Subtasks.

export const createSubtask = (todoId: string, body: { name: string; completed?: boolean }) =>
  apiRequest<ServiceSubtask>(`${todoPath(todoId)}/subtasks`, { method: 'POST', body });
export const patchSubtask = (todoId: string, subtaskId: string, body: { name?: string; completed?: boolean }) =>
  apiRequest<ServiceSubtask>(subtaskPath(todoId, subtaskId), { method: 'PATCH', body });
export const deleteSubtask = (todoId: string, subtaskId: string) =>
  apiRequest<unknown>(subtaskPath(todoId, subtaskId), { method: 'DELETE' });
export const moveSubtask = (
  todoId: string,
  subtaskId: string,
  neighbours: { previous_subtask_id: string | null; next_subtask_id: string | null },
) => apiRequest<ServiceSubtask>(`${subtaskPath(todoId, subtaskId)}/move`, { method: 'POST', body: neighbours });

// Groups.

export const listTodoGroups = (query: { page?: number; page_size?: number } = {}) =>
  apiRequest<ServicePage<ServiceTodoGroup>>(`/todo-groups${buildQuery(query)}`);
export const createTodoGroup = (body: { name: string }) =>
  apiRequest<ServiceTodoGroup>('/todo-groups', { method: 'POST', body });
export const updateTodoGroup = (id: string, body: { name: string }) =>
  apiRequest<ServiceTodoGroup>(groupPath(id), { method: 'PUT', body });
export const deleteTodoGroup = (id: string) => apiRequest<unknown>(groupPath(id), { method: 'DELETE' });

// Board settings.

export const getTaskBoardSettings = () => apiRequest<Record<string, unknown>>('/me/task-board-settings');
export const patchTaskBoardSettings = (body: Record<string, unknown>) =>
  apiRequest<Record<string, unknown>>('/me/task-board-settings', { method: 'PATCH', body });

export const TODO_PAGE_SIZE = 100;

/** Every page of a list, 1, 2, 3..., until a page is empty, says there is no next, or is short. */
export async function fetchAllPages<T>(fetchPage: (page: number, pageSize: number) => Promise<ServicePage<T> | null | undefined>, pageSize = TODO_PAGE_SIZE): Promise<T[]> {
  const all: T[] = [];
  for (let page = 1; ; page += 1) {
    const result = await fetchPage(page, pageSize);
    const items = Array.isArray(result?.items) ? result.items : [];
    all.push(...items);
    if (items.length === 0 || result?.has_next === false || items.length < pageSize) return all;
  }
}
