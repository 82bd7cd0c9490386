// The board operations against the real reference service over loopback: what the board shows
// after each operation is what the service then holds.
import { createPinia, setActivePinia } from 'pinia';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startReferenceService, type ReferenceService, type SignedInUser } from '../../e2e/harness/service.mjs';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY } from '../../foundation/storage-keys';
import type { ServiceTodo } from '../task-record';
import { WorkspaceController } from '../workspace-controller';
import { useWorkspaceStore, type WorkspaceStore } from '../workspace-store';
import type { BoardAnalytics } from './board-context';

let service: ReferenceService;
let owner: SignedInUser;
let friends: SignedInUser[];
let store: WorkspaceStore;
let controller: WorkspaceController;

const quiet: BoardAnalytics = { taskCreated() {}, taskCompleted() {}, taskFieldModified() {}, draftModified() {} };
const held = <T = ServiceTodo>(path: string) => service.call<T>('GET', path, { token: owner.token });

beforeAll(async () => {
  service = await startReferenceService();
  owner = await service.signIn('13800000001');
  friends = [await service.signIn('13800000002'), await service.signIn('13800000003')];
}, 60_000);

afterAll(async () => {
  await service?.stop();
});

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: owner.token, user: owner.user }));
  localStorage.setItem(AUTH_TOKEN_KEY, owner.token);
  window.__QUORVEL_SETTINGS__ = { apiBaseUrl: service.apiBaseUrl };
  setActivePinia(createPinia());
  store = useWorkspaceStore();
  controller = new WorkspaceController(store, { boardAnalytics: quiet, currentUserId: () => owner.user.id });
});

describe('board operations on the reference service', () => {
  it('creates a task with two participants', async () => {
    const ids = friends.map((friend) => friend.user.id);
    const id = await controller.createBoardTask('季度复盘', { participantUserIds: ids });
    expect(store.taskBoardRemoteError).toBe('');
    expect(store.tasks[0]).toMatchObject({ id, title: '季度复盘' });
    // The service lists participants in its own order.
    expect([...store.tasks[0]!.participantUserIds].sort()).toEqual([...ids].sort());
    const onService = await held(`/todos/${id}`);
    expect(onService.participants?.map((participant) => participant.user_id).sort()).toEqual([...ids].sort());
  });

  it('moves three tasks to another group and deletes their group', async () => {
    const from = await controller.createTaskGroup('旧分组');
    const to = await controller.createTaskGroup('新分组');
    const ids: (string | null)[] = [];
    for (const title of ['一', '二', '三']) ids.push(await controller.createBoardTask(title, { group: '旧分组' }, { insert: 'bottom' }));
    expect(await controller.moveTasksToGroup('旧分组', '新分组')).toBe(true);
    expect(await controller.deleteTaskGroupByName('旧分组')).toBe(true);
    for (const id of ids) expect((await held(`/todos/${id}`)).group_id).toBe(to!.id);
    expect(store.taskGroups.some((group) => group.id === from!.id)).toBe(false);
    expect(store.tasks.filter((task) => ids.includes(task.id)).map((task) => task.group)).toEqual(['新分组', '新分组', '新分组']);
  });

  it('saves a detail with reordered and new subtasks as the editor shows them', async () => {
    const id = (await controller.createBoardTask('发布准备', { subtasks: [{ name: '甲' }, { name: '乙' }, { name: '丙' }] }))!;
    const [a, b, c] = store.tasks.find((task) => task.id === id)!.subtasks;
    const edited = [{ ...c!, completed: true }, { id: 'sub_new00001', name: '丁', completed: false }, a!, { id: 'sub_new00002', name: '戊', completed: false }];
    await controller.saveTaskDetail(id, { title: '发布准备（改）' }, edited);
    expect(store.taskBoardRemoteError).toBe('');
    const onService = await held(`/todos/${id}`);
    const live = (onService.subtasks ?? [])
      .filter((subtask) => !subtask.deleted_at)
      .sort((x, y) => (x.sort_order ?? 0) - (y.sort_order ?? 0));
    expect(live.map((subtask) => [subtask.name, Boolean(subtask.completed)])).toEqual([
      ['丙', true],
      ['丁', false],
      ['甲', false],
      ['戊', false],
    ]);
    expect(live.some((subtask) => subtask.id === b!.id)).toBe(false);
    expect(store.tasks.find((task) => task.id === id)!.subtasks.map((subtask) => subtask.name)).toEqual(['丙', '丁', '甲', '戊']);
  });

  it('completes an occurrence of a repeating task', async () => {
    const start = Math.floor(Date.now() / 1000) + 3600;
    const templateId = (await controller.createBoardTask('每日站会', { repeatType: 'daily', startAt: start, dueAt: start + 1800 }))!;
    await controller.syncTaskBoardRemoteInBackground();
    const row = store.tasks.find((task) => task.templateTodoId === templateId)!;
    expect(row).toMatchObject({ isRepeatOccurrence: true });
    const occurrenceAt = row.occurrenceAt!;
    expect(await controller.completeTask(row.id, true)).toBe(true);
    expect(store.taskBoardRemoteError).toBe('');
    const window = await held<{ items: ServiceTodo[] }>(`/todos/${templateId}/repeat-occurrences?start_at=${occurrenceAt}&end_at=${occurrenceAt + 1}`);
    expect(window.items[0]).toMatchObject({ occurrence_at: occurrenceAt });
    expect(window.items[0]!.occurrence_completed_at).toBeGreaterThan(0);
    // The full load after the completion shows the next occurrence in its place.
    const next = store.tasks.find((task) => task.templateTodoId === templateId);
    expect(next?.occurrenceAt).toBeGreaterThan(occurrenceAt);
  });
});
