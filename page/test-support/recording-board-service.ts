// A small in-memory stand-in for the service's to-do routes, for board operation tests. It keeps
// to-dos, subtasks and groups, answers as the service does, and records every request in order as
// "METHOD /path body", with service ids written as their short names (T1, S2, G1, U3...).
import type { BoardApi } from '../tasks/board-operations/board-context';
import type { ServiceSubtask, ServiceTodo } from '../tasks/task-record';
import type { ServiceTodoGroup } from '../tasks/todo-api';

/** A canonical service id whose last digits carry `n`, named `prefix` + n in the request log. */
export function serviceId(prefix: string, n: number): string {
  const code = { T: 1, S: 2, G: 3, U: 4, O: 5 }[prefix] ?? 9;
  return `${code}0000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
}

const ID_PATTERN = /([1-59])0000000-0000-4000-8000-0*(\d+)/g;
const PREFIX_OF: Record<string, string> = { '1': 'T', '2': 'S', '3': 'G', '4': 'U', '5': 'O', '9': 'X' };
/** The text with every service id written as its short name. */
export const shortIds = (text: string) => text.replace(ID_PATTERN, (_match, code: string, n: string) => `${PREFIX_OF[code]}${n}`);

export class ServiceRefusal extends Error {}

export interface RecordingBoardService {
  api: BoardApi;
  todos: Map<string, ServiceTodo>;
  groups: ServiceTodoGroup[];
  requests: string[];
  /** Request lines (as recorded, without body) that the service answers with a failure. */
  refuse: Set<string>;
  /** Friends that the service accepts as participants. */
  friends: Set<string>;
}

const clone = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

/** `ownerId` is the signed-in user, who owns what the fake creates. */
export function recordingBoardService(todos: ServiceTodo[] = [], groups: ServiceTodoGroup[] = [], ownerId = 'owner'): RecordingBoardService {
  let created = 100;
  const service: RecordingBoardService = {
    api: undefined as unknown as BoardApi,
    todos: new Map(todos.map((todo) => [todo.id, clone(todo)])),
    groups: clone(groups),
    requests: [],
    refuse: new Set(),
    friends: new Set(),
  };
  const record = async (method: string, path: string, body?: unknown) => {
    const line = `${method} ${shortIds(path)}`;
    service.requests.push(body === undefined ? line : `${line} ${shortIds(JSON.stringify(body))}`);
    await Promise.resolve();
    if (service.refuse.has(line)) throw new ServiceRefusal(`服务拒绝 ${line}`);
  };
  const todo = (id: string) => {
    const found = service.todos.get(id);
    if (!found) throw new ServiceRefusal('NOT_FOUND');
    return found;
  };
  const subtasksOf = (id: string) => (todo(id).subtasks ??= []);
  const resort = (list: ServiceSubtask[]) => list.forEach((subtask, index) => (subtask.sort_order = index));

  service.api = {
    getTodo: async (id) => (await record('GET', `/todos/${id}`), clone(todo(id))),
    createTodo: async (body) => {
      await record('POST', '/todos', body);
      const id = serviceId('T', (created += 1));
      const { participant_user_ids: participantIds = [], subtasks = [], ...fields } = body;
      const next: ServiceTodo = {
        ...fields,
        id,
        user_id: ownerId,
        participants: participantIds.filter((userId) => service.friends.has(userId)).map((userId) => ({ user_id: userId })),
        subtasks: subtasks.map((subtask, index) => ({ id: serviceId('S', (created += 1)), name: subtask.name, sort_order: index })),
      };
      service.todos.set(id, next);
      return clone(next);
    },
    patchTodo: async (id, body) => (await record('PATCH', `/todos/${id}`, body), clone(Object.assign(todo(id), body))),
    replaceTodo: async (id, body) => (await record('PUT', `/todos/${id}`, body), clone(Object.assign(todo(id), body))),
    deleteTodo: async (id) => {
      await record('DELETE', `/todos/${id}`);
      service.todos.delete(id);
      return null;
    },
    completeTodo: async (id) => (await record('POST', `/todos/${id}/complete`), clone(Object.assign(todo(id), { completed: true, completed_at: 5 }))),
    uncompleteTodo: async (id) => (await record('POST', `/todos/${id}/uncomplete`), clone(Object.assign(todo(id), { completed: false, completed_at: null }))),
    completeRepeatOccurrence: async (id, at) => {
      await record('POST', `/todos/${id}/repeat-occurrences/${at}/complete`);
      const next = todo(id).next_repeat_occurrence;
      if (next?.occurrence_at === at) next.occurrence_completed_at = 5;
      return { ...clone(todo(id)), is_repeat_occurrence: true, template_todo_id: id, occurrence_at: at, occurrence_completed_at: 5 };
    },
    uncompleteRepeatOccurrence: async (id, at) => {
      await record('POST', `/todos/${id}/repeat-occurrences/${at}/uncomplete`);
      return { ...clone(todo(id)), is_repeat_occurrence: true, template_todo_id: id, occurrence_at: at, occurrence_completed_at: null };
    },
    replaceParticipants: async (id, ids) => {
      await record('PUT', `/todos/${id}/participants`, { participant_user_ids: ids });
      todo(id).participants = ids.map((userId) => ({ user_id: userId }));
      return clone(todo(id));
    },
    nudgeParticipant: async (id, userId) => (await record('POST', `/todos/${id}/participants/${userId}/reminders`), null),
    moveTodo: async (id, neighbours) => (await record('POST', `/todos/${id}/move`, neighbours), clone(todo(id))),
    createSubtask: async (todoId, body) => {
      await record('POST', `/todos/${todoId}/subtasks`, body);
      const subtask = { id: serviceId('S', (created += 1)), name: body.name, completed: false };
      subtasksOf(todoId).push(subtask);
      resort(subtasksOf(todoId));
      return clone(subtask);
    },
    patchSubtask: async (todoId, subtaskId, body) => {
      await record('PATCH', `/todos/${todoId}/subtasks/${subtaskId}`, body);
      const subtask = subtasksOf(todoId).find((candidate) => candidate.id === subtaskId);
      return clone(Object.assign(subtask ?? {}, body));
    },
    deleteSubtask: async (todoId, subtaskId) => {
      await record('DELETE', `/todos/${todoId}/subtasks/${subtaskId}`);
      todo(todoId).subtasks = subtasksOf(todoId).filter((candidate) => candidate.id !== subtaskId);
      return null;
    },
    moveSubtask: async (todoId, subtaskId, neighbours) => {
      await record('POST', `/todos/${todoId}/subtasks/${subtaskId}/move`, neighbours);
      const list = subtasksOf(todoId);
      const moving = list.find((candidate) => candidate.id === subtaskId);
      if (!moving) throw new ServiceRefusal('NOT_FOUND');
      const rest = list.filter((candidate) => candidate !== moving);
      const at = neighbours.previous_subtask_id ? rest.findIndex((candidate) => candidate.id === neighbours.previous_subtask_id) + 1 : 0;
      rest.splice(at, 0, moving);
      resort(rest);
      todo(todoId).subtasks = rest;
      return clone(moving);
    },
    createTodoGroup: async (body) => {
      await record('POST', '/todo-groups', body);
      const group = { id: serviceId('G', (created += 1)), name: body.name, is_default: false };
      service.groups.push(group);
      return clone(group);
    },
    updateTodoGroup: async (id, body) => (await record('PUT', `/todo-groups/${id}`, body), { id, ...body }),
    deleteTodoGroup: async (id) => (await record('DELETE', `/todo-groups/${id}`), null),
    getTaskBoardSettings: async () => (await record('GET', '/me/task-board-settings'), { view: 'list' }),
    patchTaskBoardSettings: async (body) => (await record('PATCH', '/me/task-board-settings', body), clone(body)),
  };
  return service;
}
