// Figures for the board operations, printed, never asserted:
// - patchTask and completeTask with 1,000 tasks in the store and the to-do cache: the time until
//   the board shows the change (store and its persisted copy updated), and until the whole
//   operation ends against a service that answers at once (cache rewritten too);
// - moving 200 tasks to another group against the local reference service.
import { createPinia, setActivePinia } from 'pinia';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY, workspaceSnapshotKey } from '../../foundation/storage-keys';
import type { BoardAnalytics } from '../../tasks/board-operations/board-context';
import type { ServiceTodo } from '../../tasks/task-record';
import { writeCachedTodos } from '../../tasks/todo-cache';
import { WorkspaceController } from '../../tasks/workspace-controller';
import { flushWorkspaceSnapshot, useWorkspaceStore } from '../../tasks/workspace-store';
import { recordingBoardService, serviceId } from '../../test-support/recording-board-service';
import { startReferenceService, type ReferenceService } from '../harness/service.mjs';

const TASKS = 1000;
const RUNS = 200;
const MOVED = 200;
const quiet: BoardAnalytics = { taskCreated() {}, taskCompleted() {}, taskFieldModified() {}, draftModified() {} };

function percentile(values: number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? Number.NaN;
}
const figure = (name: string, values: number[]) =>
  console.log(`[bench] ${name}: median ${percentile(values, 0.5).toFixed(2)} ms, p95 ${percentile(values, 0.95).toFixed(2)} ms (${values.length} runs)`);

function signIn(userId: string, token: string): void {
  localStorage.clear();
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token, user: { id: userId } }));
  localStorage.setItem(AUTH_TOKEN_KEY, token);
}

describe('board operations with 1,000 tasks', () => {
  it('patchTask and completeTask', async () => {
    const user = serviceId('U', 1);
    signIn(user, 'token');
    const todos: ServiceTodo[] = Array.from({ length: TASKS }, (_, index) => ({
      id: serviceId('T', index + 1),
      user_id: user,
      name: `任务 ${index + 1}`,
      description: '说明'.repeat(20),
      start_at: 1_900_000_000 + index * 60,
      due_at: 1_900_003_600 + index * 60,
      participants: [],
      subtasks: [{ id: serviceId('S', index + 1), name: '子任务', completed: false, sort_order: 0 }],
    }));
    const service = recordingBoardService(todos, [], user);
    writeCachedTodos(todos);
    setActivePinia(createPinia());
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { boardApi: service.api, boardAnalytics: quiet, currentUserId: () => user });
    controller.applyTodoCacheSnapshot(todos);
    const snapshotKey = workspaceSnapshotKey(user)!;

    const measure = async (name: string, operation: (run: number) => Promise<unknown>, shown: (run: number) => boolean) => {
      const untilShown: number[] = [];
      const untilDone: number[] = [];
      for (let run = 0; run < RUNS; run += 1) {
        const started = performance.now();
        const pending = operation(run);
        // The board change happens before the first request leaves; its save is taken at once
        // instead of at the end of the turn, so that it counts here.
        flushWorkspaceSnapshot();
        if (!shown(run)) throw new Error(`${name} did not show its change at once`);
        untilShown.push(performance.now() - started);
        await pending;
        untilDone.push(performance.now() - started);
      }
      figure(`${name} until shown and persisted`, untilShown);
      figure(`${name} until sent and cached`, untilDone);
    };
    const index = (run: number) => (run * 7) % TASKS;
    // For comparison: one bare change of a task and the per-user save of the store it asks for.
    const bare: number[] = [];
    for (let run = 0; run < RUNS; run += 1) {
      const started = performance.now();
      store.tasks[index(run)] = { ...store.tasks[index(run)]!, notes: `改 ${run}` };
      flushWorkspaceSnapshot();
      bare.push(performance.now() - started);
    }
    figure('one bare store change (the per-user save included)', bare);
    await measure(
      'patchTask',
      (run) => controller.patchTask(todos[index(run)]!.id, { title: `改名 ${run}` }),
      (run) => store.tasks[index(run)]!.title === `改名 ${run}` && localStorage.getItem(snapshotKey)!.includes(`改名 ${run}`),
    );
    await measure(
      'completeTask',
      (run) => controller.completeTask(todos[index(run)]!.id, run % 2 === 0),
      (run) => store.tasks[index(run)]!.completed === (run % 2 === 0) && localStorage.getItem(snapshotKey) !== null,
    );
  });
});

describe('moving 200 tasks against the local reference service', () => {
  let service: ReferenceService;
  beforeAll(async () => {
    service = await startReferenceService();
  });
  afterAll(async () => {
    await service?.stop();
  });

  it('moveTasksToGroup', async () => {
    const { token, user } = await service.signIn('13900000001');
    signIn(user.id, token);
    window.__QUORVEL_SETTINGS__ = { apiBaseUrl: service.apiBaseUrl };
    const from = await service.call<{ id: string }>('POST', '/todo-groups', { token, body: { name: '旧分组' } });
    await service.call('POST', '/todo-groups', { token, body: { name: '新分组' } });
    for (let batch = 0; batch < MOVED; batch += 20) {
      await Promise.all(
        Array.from({ length: 20 }, (_, offset) =>
          service.call('POST', '/todos', { token, body: { name: `任务 ${batch + offset}`, group_id: from.id } }),
        ),
      );
    }
    setActivePinia(createPinia());
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { boardAnalytics: quiet, currentUserId: () => user.id });
    const quietConsole = console.info;
    console.info = () => undefined;
    try {
      await controller.syncTaskBoardRemoteInBackground();
      const started = performance.now();
      const moved = await controller.moveTasksToGroup('旧分组', '新分组');
      const took = performance.now() - started;
      console.log(`[bench] moveTasksToGroup of ${MOVED} tasks on the reference service: ${took.toFixed(0)} ms (${moved ? 'moved' : `failed: ${store.taskBoardRemoteError}`})`);
    } finally {
      console.info = quietConsole;
    }
  });
});
