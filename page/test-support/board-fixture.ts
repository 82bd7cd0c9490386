// One workspace with a controller over a recording fake service, for board operation tests.
import { createPinia, setActivePinia } from 'pinia';
import { vi } from 'vitest';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY } from '../foundation/storage-keys';
import type { BoardAnalytics } from '../tasks/board-operations/board-context';
import { taskFromService, type ServiceTodo, type TaskGroup } from '../tasks/task-record';
import { writeCachedTodos } from '../tasks/todo-cache';
import { WorkspaceController } from '../tasks/workspace-controller';
import { useWorkspaceStore, type DraftTask, type WorkspaceStore } from '../tasks/workspace-store';
import { installFakeNativeBridge, type FakeNativeBridge } from './fake-native-bridge';
import { recordingBoardService, serviceId, shortIds, type RecordingBoardService } from './recording-board-service';

export const USER = serviceId('U', 1);
export const FRIEND = serviceId('U', 2);
export const OTHER = serviceId('U', 3);
export const NOW = 1_900_000_000;

/** A service to-do owned by the signed-in user unless told otherwise. */
export function serviceTodo(n: number, fields: Partial<ServiceTodo> = {}): ServiceTodo {
  return {
    id: serviceId('T', n),
    user_id: USER,
    name: `任务${n}`,
    start_at: NOW + 3600,
    due_at: NOW + 7200,
    created_at: NOW - 100,
    participants: [],
    subtasks: [],
    ...fields,
  };
}

export interface BoardFixture {
  service: RecordingBoardService;
  store: WorkspaceStore;
  controller: WorkspaceController;
  /** Usage reports in order: "task_created T101", "task_field_modified T1 title,status"... */
  reports: string[];
  native: FakeNativeBridge;
  /** The board task of service to-do n (by id or template id). */
  task(n: number): ReturnType<WorkspaceStore['tasks']['at']>;
}

export interface BoardFixtureOptions {
  todos?: ServiceTodo[];
  groups?: TaskGroup[];
  drafts?: DraftTask[];
  signedIn?: boolean;
}

const short = (id: string | null | undefined) => shortIds(id ?? '');

/** Signs USER in, puts the to-dos on the service, in the cache and (converted) on the board. */
export function boardFixture(options: BoardFixtureOptions = {}): BoardFixture {
  localStorage.clear();
  if (options.signedIn !== false) {
    localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 'token', user: { id: USER } }));
    localStorage.setItem(AUTH_TOKEN_KEY, 'token');
  }
  setActivePinia(createPinia());
  const native = installFakeNativeBridge('main');
  const todos = options.todos ?? [];
  const groups = JSON.parse(JSON.stringify(options.groups ?? [])) as TaskGroup[];
  const service = recordingBoardService(
    todos,
    groups.map((group) => ({ id: group.id, name: group.name, is_default: group.isDefault === true })),
    USER,
  );
  const reports: string[] = [];
  const analytics: BoardAnalytics = {
    taskCreated: (task) => reports.push(`task_created ${short(task.id)}`),
    taskCompleted: (task) => reports.push(`task_completed ${short(task.id)}`),
    taskFieldModified: (task, fields) => reports.push(`task_field_modified ${short(task.id)} ${fields.join(',')}`),
    draftModified: (draft, fields) => reports.push(`ai_task_draft_modified ${draft.id} ${fields.join(',')}`),
  };
  const listAll = async (query: { page: number }) => {
    if (query.page === 1) service.requests.push('GET /todos (full load)');
    return { items: query.page === 1 ? [...service.todos.values()] : [], has_next: false };
  };
  const store = useWorkspaceStore();
  const userId = options.signedIn === false ? null : USER;
  const controller = new WorkspaceController(store, {
    api: {
      listTodos: vi.fn(listAll),
      listParticipatingTodos: vi.fn(async () => ({ items: [], has_next: false })),
      listTodoGroups: vi.fn(async () => ({ items: service.groups, has_next: false })),
    },
    boardApi: service.api,
    boardAnalytics: analytics,
    currentUserId: () => userId,
    nowSeconds: () => NOW,
  });
  writeCachedTodos(todos);
  store.$patch((state) => {
    state.taskGroups = groups;
    state.pendingTasks = options.drafts ?? [];
  });
  // Folded rows (occurrences) come from the controller itself, as the board shows them.
  controller.applyTodoCacheSnapshot(todos);
  return {
    service,
    store,
    controller,
    reports,
    native,
    task: (n) => store.tasks.find((task) => task.id === serviceId('T', n) || task.templateTodoId === serviceId('T', n)),
  };
}

/** A draft card built from a to-do. */
export function draftOf(todo: ServiceTodo, fields: Partial<DraftTask> = {}): DraftTask {
  return { ...taskFromService(todo, [], USER, NOW), pendingAction: 'create', remoteTaskId: null, ...fields };
}

export const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
