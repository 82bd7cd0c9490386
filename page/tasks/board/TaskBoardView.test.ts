import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useAuthStore } from '../../foundation/auth-store';
import { toast } from '../../foundation/toast';
import type { TaskGroup, TaskRecord } from '../task-record';
import { useWorkspaceStore } from '../workspace-store';
import { boardTask } from './board-test-tasks';
import type { BoardHostOperations } from './use-board-actions';
import TaskBoardView from './TaskBoardView.vue';

const pageViews = vi.hoisted(() => [] as unknown[]);
vi.mock('../../foundation/analytics/analytics-events', () => ({
  reportPageView: (_context: unknown, input: unknown) => pageViews.push(input),
}));

const UUID = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const USER = 'user-1';

/** The board operations, recorded; each answers as the service would on success. */
type RecordedOperations = { [name in keyof BoardHostOperations]: ReturnType<typeof vi.fn> } & BoardHostOperations;

function fakeOperations(overrides: Partial<BoardHostOperations> = {}): RecordedOperations {
  const operations = {
    toggleTaskExpanded: vi.fn(),
    toggleSubtask: vi.fn(async () => {}),
    updateSubtask: vi.fn(async () => {}),
    moveSubtask: vi.fn(async () => {}),
    addSubtask: vi.fn(async () => {}),
    completeTask: vi.fn(async () => true),
    cycleTaskPriority: vi.fn(async () => {}),
    patchTask: vi.fn(async () => {}),
    moveTaskToGroup: vi.fn(async () => true),
    createTaskGroup: vi.fn(async (name: string) => ({ id: UUID(99), name })),
    renameTaskGroup: vi.fn(async () => true),
    deleteTaskGroupByName: vi.fn(async () => true),
    moveTasksToGroup: vi.fn(async () => true),
    createBoardTask: vi.fn(async () => 'new-task'),
    deleteTask: vi.fn(async () => true),
    loadTaskBoardSettingsRemote: vi.fn(async () => ({ view: 'list', sort: 'manual', group_by: 'custom', filters: { kept: 'yes' } })),
    saveTaskBoardSettingsRemote: vi.fn(async (settings: Record<string, unknown>) => settings),
    loadTaskBoard: vi.fn(),
    ...overrides,
  };
  return operations as never;
}

const toasts = () => toast.toasts.map((entry) => entry.message);
let wrapper: VueWrapper | undefined;

function setBoard(tasks: TaskRecord[], groups: TaskGroup[]): void {
  const store = useWorkspaceStore();
  store.tasks = tasks;
  store.taskGroups = groups;
}

async function mountBoard(operations = fakeOperations()) {
  wrapper = mount(TaskBoardView, { props: { operations }, attachTo: document.body });
  await flushPromises();
  return { wrapper, operations };
}

/** A pointer drag from the element to the point over `target` (its upper or lower half). */
async function dragTo(handle: Element, target: Element, half: 'upper' | 'lower') {
  vi.spyOn(target, 'getBoundingClientRect').mockReturnValue({ top: 100, height: 40, bottom: 140, left: 0, right: 500, width: 500, x: 0, y: 100, toJSON: () => ({}) });
  const y = half === 'upper' ? 110 : 130;
  const elementFromPoint = vi.fn(() => target);
  Object.defineProperty(document, 'elementFromPoint', { value: elementFromPoint, configurable: true });
  handle.dispatchEvent(new PointerEvent('pointerdown', { button: 0, clientX: 10, clientY: 10, bubbles: true }));
  window.dispatchEvent(new PointerEvent('pointermove', { clientX: 10, clientY: 12 }));
  window.dispatchEvent(new PointerEvent('pointermove', { clientX: 10, clientY: y }));
  window.dispatchEvent(new PointerEvent('pointerup', { clientX: 10, clientY: y }));
  await flushPromises();
}

const shownGroups = () => [...document.querySelectorAll('[data-board-group-header]')].map((header) => header.getAttribute('data-board-group'));
const row = (id: string) => document.querySelector(`[data-board-task-id="${id}"]`)!;
const listHandle = (id: string) => row(id).querySelector('.drag-handle')!;

beforeEach(() => {
  localStorage.clear();
  setActivePinia(createPinia());
  useAuthStore().setUser({ id: USER });
  toast.clear();
  pageViews.length = 0;
});

afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
  vi.restoreAllMocks();
});

const twoGroups = () => {
  setBoard(
    [
      boardTask({ id: 'a', title: '甲', group: '工作', priority: 'high' }),
      boardTask({ id: 'b', title: '乙', group: '工作', priority: 'high' }),
      boardTask({ id: 'c', title: '丙', group: '工作', priority: 'low' }),
      boardTask({ id: 'd', title: '丁', group: '生活', priority: 'high' }),
    ],
    [
      { id: UUID(1), name: '工作' },
      { id: UUID(2), name: '生活' },
    ],
  );
};

describe('moving tasks', () => {
  test('a list task dropped just below itself sends nothing and shows no toast after the drag starts', async () => {
    twoGroups();
    const { operations } = await mountBoard();
    await dragTo(listHandle('a'), row('a'), 'lower');
    expect(operations.moveTaskToGroup).not.toHaveBeenCalled();
    expect(toasts()).toEqual(['正在拖动主任务']);
  });

  test('into another group above a task: the sort goes back to manual and the move names the group', async () => {
    twoGroups();
    localStorage.setItem(`quorvel:task-board-preferences:v1:${USER}`, JSON.stringify({ version: 1, views: { list: { sort: 'due_asc' } } }));
    const { operations } = await mountBoard(fakeOperations({ loadTaskBoardSettingsRemote: vi.fn(async () => null) }));
    await dragTo(listHandle('a'), row('d'), 'upper');
    expect(operations.moveTaskToGroup).toHaveBeenCalledWith('a', '生活', 'd');
    expect(toasts()).toContain('已调整任务顺序');
    expect(wrapper!.find('[data-popover-trigger="sort"]').text()).toBe('排序：拖拽自定义');
    expect(wrapper!.find('[data-action="save-preferences"]').exists()).toBe(true);
  });

  test('under "优先级" a list task reorders inside its section but cannot leave it', async () => {
    twoGroups();
    localStorage.setItem(`quorvel:task-board-preferences:v1:${USER}`, JSON.stringify({ version: 1, views: { list: { group_by: 'priority' } } }));
    const { operations } = await mountBoard(fakeOperations({ loadTaskBoardSettingsRemote: vi.fn(async () => null) }));
    await dragTo(listHandle('c'), row('a'), 'upper');
    expect(operations.moveTaskToGroup).not.toHaveBeenCalled();
    await dragTo(listHandle('d'), row('a'), 'upper');
    expect(operations.moveTaskToGroup).toHaveBeenCalledWith('d', null, 'a');
  });

  test('under "优先级" a kanban move is refused after the sort switched to "拖拽自定义"', async () => {
    twoGroups();
    localStorage.setItem('quorvel:task-board-view', 'board');
    localStorage.setItem(
      `quorvel:task-board-preferences:v1:${USER}`,
      JSON.stringify({ version: 1, views: { board: { group_by: 'priority', sort: 'created_desc' } } }),
    );
    const { operations } = await mountBoard(fakeOperations({ loadTaskBoardSettingsRemote: vi.fn(async () => null) }));
    await dragTo(row('b'), row('a'), 'upper');
    expect(operations.moveTaskToGroup).not.toHaveBeenCalled();
    expect(toasts()).toEqual(['正在拖动任务卡片', '请切换到自定义分组后再跨组拖拽任务']);
    expect(wrapper!.find('[data-popover-trigger="sort"]').text()).toBe('排序：拖拽自定义');
  });
});

describe('views and preferences', () => {
  test('a stored "看板" opens the kanban and is written back as "board"', async () => {
    twoGroups();
    localStorage.setItem(`quorvel:task-board-view:${USER}`, '看板');
    await mountBoard();
    expect(wrapper!.find('[data-board-view="board"].kanban-view').exists()).toBe(true);
    expect(localStorage.getItem(`quorvel:task-board-view:${USER}`)).toBe('board');
    expect(localStorage.getItem('quorvel:task-board-view')).toBe('board');
  });

  test('list → kanban → list drops the unsaved sort of the list', async () => {
    twoGroups();
    await mountBoard();
    await wrapper!.find('[data-popover-trigger="sort"]').trigger('click');
    await wrapper!.find('[data-sort="due_desc"]').trigger('click');
    expect(wrapper!.find('[data-popover-trigger="sort"]').text()).toBe('排序：截止时间倒序');
    await wrapper!.find('[data-tab="board"]').trigger('click');
    await wrapper!.find('[data-tab="list"]').trigger('click');
    expect(wrapper!.find('[data-popover-trigger="sort"]').text()).toBe('排序：拖拽自定义');
    expect(wrapper!.find('[data-action="save-preferences"]').exists()).toBe(false);
    expect(toasts()).toContain('已切换到列表视图');
    expect(pageViews).toEqual([
      { name: 'TaskListView', path: '/tasks/list', title: '任务列表', module: 'task', from: 'enter_task_board', properties: { board_view: 'list' } },
      { name: 'TaskBoardView', path: '/tasks/board', title: '任务看板', module: 'task', from: 'view_tab', properties: { board_view: 'board' } },
      { name: 'TaskListView', path: '/tasks/list', title: '任务列表', module: 'task', from: 'view_tab', properties: { board_view: 'list' } },
    ]);
  });

  test('settings arriving later do not mark changes nor override a tab chosen meanwhile', async () => {
    twoGroups();
    let answer: (value: Record<string, unknown>) => void = () => {};
    const load = vi.fn(() => new Promise<Record<string, unknown>>((resolve) => (answer = resolve)));
    await mountBoard(fakeOperations({ loadTaskBoardSettingsRemote: load }));
    await wrapper!.find('[data-tab="gantt"]').trigger('click');
    answer({ view: 'board', filters: { view_preferences: { gantt: { group_by: 'status' } } } });
    await flushPromises();
    expect(wrapper!.find('.task-board').attributes('data-board-view')).toBe('gantt');
    expect(wrapper!.find('[data-popover-trigger="group"]').text()).toBe('分组：状态');
    expect(wrapper!.find('[data-action="save-preferences"]').exists()).toBe(false);
  });

  test('saving waits for the running settings load, keeps the unsaved change and the keys the service holds in filters', async () => {
    twoGroups();
    let answer: (value: Record<string, unknown>) => void = () => {};
    const operations = fakeOperations({
      loadTaskBoardSettingsRemote: vi.fn(() => new Promise<Record<string, unknown>>((resolve) => (answer = resolve))),
    });
    await mountBoard(operations);
    await wrapper!.find('[data-status-card="进行中"]').trigger('click');
    await wrapper!.find('[data-action="save-preferences"]').trigger('click');
    expect(operations.saveTaskBoardSettingsRemote).not.toHaveBeenCalled();
    answer({ view: 'list', filters: { kept: 'yes' } });
    await flushPromises();
    const sent = operations.saveTaskBoardSettingsRemote.mock.calls[0]![0] as { filters: { kept: string; view_preferences: Record<string, { status_filter: string }> } };
    expect(sent.filters.kept).toBe('yes');
    expect(sent.filters.view_preferences.list?.status_filter).toBe('进行中');
    expect(toasts()).toContain('偏好已保存');
  });

  test('with no settings from the service, saving fails with "偏好保存失败" and keeps the mark', async () => {
    twoGroups();
    const operations = fakeOperations({ loadTaskBoardSettingsRemote: vi.fn(async () => null) });
    await mountBoard(operations);
    await wrapper!.find('[data-status-card="已完成"]').trigger('click');
    await wrapper!.find('[data-action="save-preferences"]').trigger('click');
    await flushPromises();
    expect(operations.loadTaskBoardSettingsRemote).toHaveBeenCalledTimes(2);
    expect(operations.saveTaskBoardSettingsRemote).not.toHaveBeenCalled();
    expect(toasts()).toContain('偏好保存失败');
    expect(wrapper!.find('[data-action="save-preferences"]').exists()).toBe(true);
  });
});

describe('groups', () => {
  test('deleting a group of three tasks moves them, deletes it and names both groups', async () => {
    twoGroups();
    const { operations } = await mountBoard();
    await wrapper!.find('[data-board-group="工作"] [aria-label="删除分组"]').trigger('click');
    expect(document.body.textContent).toContain('确认删除「工作」分组吗？其中 3 个任务会移动到其它分组，不会被删除。');
    await wrapper!.find('.confirm-dialog__confirm').trigger('click');
    await flushPromises();
    expect(operations.moveTasksToGroup).toHaveBeenCalledWith('工作', '生活');
    expect(operations.deleteTaskGroupByName).toHaveBeenCalledWith('工作');
    expect(toasts()).toContain('已删除「工作」，任务已移动到「生活」');
    expect(wrapper!.find('.confirm-dialog').exists()).toBe(false);
  });

  test('the tasks of a deleted group never go to "协作任务" or "未分组"; with no other service group nothing moves', async () => {
    setBoard(
      [boardTask({ id: 'p', group: '协作任务', isParticipating: true }), boardTask({ id: 'u', group: '' }), boardTask({ id: 'w', group: '工作' })],
      [{ id: UUID(1), name: '工作' }],
    );
    const { operations } = await mountBoard();
    await wrapper!.find('[data-board-group="工作"] [aria-label="删除分组"]').trigger('click');
    await wrapper!.find('.confirm-dialog__confirm').trigger('click');
    await flushPromises();
    expect(operations.moveTasksToGroup).not.toHaveBeenCalled();
    expect(operations.deleteTaskGroupByName).not.toHaveBeenCalled();
    expect(toasts()).toContain('任务或目标分组不是后端数据');
    expect(wrapper!.find('.confirm-dialog').exists()).toBe(true);
  });

  test('a failed move keeps the dialog open and the group in place', async () => {
    twoGroups();
    const { operations } = await mountBoard(fakeOperations({ moveTasksToGroup: vi.fn(async () => false) }));
    await wrapper!.find('[data-board-group="工作"] [aria-label="删除分组"]').trigger('click');
    await wrapper!.find('.confirm-dialog__confirm').trigger('click');
    await flushPromises();
    expect(operations.deleteTaskGroupByName).not.toHaveBeenCalled();
    expect(wrapper!.find('.confirm-dialog').exists()).toBe(true);
  });

  test.each([
    ['"取消" says so', '.confirm-dialog__cancel', ['已取消删除分组']],
    ['the backdrop closes silently', '.confirm-backdrop', []],
  ])('%s', async (_name, selector, expected) => {
    twoGroups();
    await mountBoard();
    await wrapper!.find('[data-board-group="生活"] [aria-label="删除分组"]').trigger('click');
    await wrapper!.find(selector).trigger('click');
    expect(wrapper!.find('.confirm-dialog').exists()).toBe(false);
    expect(toasts()).toEqual(expected);
  });

  test('"新分组 n" left from an earlier visit is skipped, so an old group is never announced as new', async () => {
    setBoard([boardTask({ id: 'a', group: '工作' })], [
      { id: UUID(1), name: '工作' },
      { id: UUID(2), name: '新分组 3' },
    ]);
    const { operations } = await mountBoard();
    await wrapper!.find('[data-action="toolbar-create-group"]').trigger('click');
    await flushPromises();
    expect(operations.createTaskGroup).toHaveBeenCalledWith('新分组 4');
    expect(toasts()).toContain('已新建任务分组');
  });

  test('a drop of dragged-in text equal to a group name moves no group', async () => {
    twoGroups();
    await mountBoard();
    const target = wrapper!.find('[data-board-group-header][data-board-group="工作"]');
    const transfer = { getData: () => '生活', setData: () => {}, effectAllowed: 'move' };
    await target.trigger('dragover', { dataTransfer: transfer, clientY: 5 });
    await target.trigger('drop', { dataTransfer: transfer, clientY: 5 });
    expect(toasts()).not.toContain('已调整分组顺序');
    expect(shownGroups()).toEqual(['工作', '生活']);
  });

  test('a group dragged from its handle onto the upper half of another goes before it', async () => {
    twoGroups();
    await mountBoard();
    const transfer = { getData: () => '生活', setData: vi.fn(), effectAllowed: '' };
    await wrapper!.find('[data-board-group-header][data-board-group="生活"] .drag-handle').trigger('dragstart', { dataTransfer: transfer });
    // The group 工作 spans its header, three rows and its footer (0 to 200 px): 10 px is its upper half.
    const target = wrapper!.find('[data-board-group-header][data-board-group="工作"]');
    await target.trigger('dragover', { dataTransfer: transfer, clientY: 10 });
    await target.trigger('drop', { dataTransfer: transfer, clientY: 10 });
    expect(toasts()).toEqual(['正在拖动任务分组', '已调整分组顺序']);
    expect(shownGroups()).toEqual(['生活', '工作']);
  });
});

describe('rows', () => {
  test('task and group texts are shown as text, never as markup', async () => {
    setBoard([boardTask({ id: 'x', title: '<img src=x onerror=alert(1)>', group: '<b>组</b>' })], [{ id: UUID(1), name: '<b>组</b>' }]);
    await mountBoard();
    expect(document.querySelector('img')).toBeNull();
    expect(document.querySelector('.list-group b')).toBeNull();
    expect(row('x').textContent).toContain('<img src=x onerror=alert(1)>');
  });

  test('the check is full, half ("mine-checked") or empty, with the tick whenever the user is done', async () => {
    setBoard(
      [
        boardTask({ id: 'all', title: '全', completed: true, allCollaboratorsCompleted: true, mineCompleted: true }),
        boardTask({ id: 'mine', title: '半', completed: true, allCollaboratorsCompleted: false, mineCompleted: true }),
        boardTask({ id: 'open', title: '空' }),
      ],
      [],
    );
    await mountBoard();
    const check = (id: string) => row(id).querySelector('.check')!;
    expect([check('all').className, check('mine').className, check('open').className]).toEqual(['check check--full', 'check mine-checked', 'check']);
    expect([check('all').getAttribute('aria-label'), check('open').getAttribute('aria-label')]).toEqual(['取消完成勾选：全', '完成空']);
    expect(check('mine').querySelector('svg')).not.toBeNull();
  });

  test('ticking completes for the user; a double-click renames; the priority badge cycles with its toast', async () => {
    twoGroups();
    const store = useWorkspaceStore();
    const { operations } = await mountBoard(
      fakeOperations({
        cycleTaskPriority: vi.fn(async (id: string) => {
          store.tasks = store.tasks.map((task) => (task.id === id ? { ...task, priority: 'medium' } : task));
        }),
      }),
    );
    (row('a').querySelector('.check') as HTMLElement).click();
    await flushPromises();
    expect(operations.completeTask).toHaveBeenCalledWith('a', true);
    const title = wrapper!.find('[data-board-task-id="a"] .list-row__title');
    await title.trigger('dblclick');
    const box = wrapper!.find('[data-board-task-id="a"] .rename-box');
    await box.setValue('  新名字 ');
    await box.trigger('keydown', { key: 'Enter' });
    await flushPromises();
    expect(operations.patchTask).toHaveBeenCalledWith('a', { title: '新名字' });
    await wrapper!.find('[data-board-task-id="a"] .priority-badge').trigger('click');
    await flushPromises();
    expect(toasts()).toEqual(expect.arrayContaining(['已重命名任务', '优先级已改为中']));
  });

  test('the filter applies "截止时间 等于 今天" with its summary, and "清除" removes it', async () => {
    const now = Math.floor(Date.now() / 1000);
    setBoard([boardTask({ id: 'today', dueAt: now }), boardTask({ id: 'later', dueAt: now + 5 * 86400 })], []);
    await mountBoard();
    await wrapper!.find('[data-popover-trigger="filter"]').trigger('click');
    expect(wrapper!.find('[data-filter-summary]').text()).toBe('尚未应用高级筛选');
    await wrapper!.find('[data-filter-field="due"]').trigger('click');
    await wrapper!.find('[data-filter-operator="equals"]').trigger('click');
    await wrapper!.find('[data-filter-values="start"] [data-filter-value="today"]').trigger('click');
    await wrapper!.find('[data-action="filter-apply"]').trigger('click');
    expect(toasts()).toContain('已筛选：截止时间等于今天');
    expect(wrapper!.findAll('[data-board-task-id]').map((element) => element.attributes('data-board-task-id'))).toEqual(['today']);
    await wrapper!.find('[data-popover-trigger="filter"]').trigger('click');
    await wrapper!.find('[data-action="filter-clear"]').trigger('click');
    expect(wrapper!.findAll('[data-board-task-id]')).toHaveLength(2);
  });

  test.each([
    ['a group\'s "新建任务" adds at its bottom', '[aria-label="在生活中新建任务"]', '生活', 'bottom'],
    ['the toolbar\'s adds to the first group, at the top', '[data-action="toolbar-create-task"]', '工作', 'top'],
  ])('%s, then opens the title for renaming', async (_name, selector, group, insert) => {
    twoGroups();
    const store = useWorkspaceStore();
    const { operations } = await mountBoard(
      fakeOperations({
        createBoardTask: vi.fn(async () => {
          store.tasks = [...store.tasks, boardTask({ id: 'new-task', title: '新建任务', group })];
          return 'new-task';
        }),
      }),
    );
    await wrapper!.find(selector).trigger('click');
    await flushPromises();
    expect(operations.createBoardTask).toHaveBeenCalledWith('新建任务', { group, status: '待开始', source: 'manual' }, { insert });
    expect(wrapper!.find('[data-board-task-id="new-task"] .rename-box').exists()).toBe(true);
  });

  test('a new remote error shows as a toast', async () => {
    twoGroups();
    await mountBoard();
    useWorkspaceStore().taskBoardRemoteError = 'Move failed';
    await flushPromises();
    expect(toasts()).toContain('Move failed');
  });
});
