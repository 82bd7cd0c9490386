// A draft card in the shared detail editor: the fixed draft groups, its own save text, an empty
// title saved as "未命名任务", and nothing sent to the service.
import { flushPromises, mount } from '@vue/test-utils';
import { defineComponent, h, inject } from 'vue';
import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { toast } from '../foundation/toast';
import { TASK_BOARD_EDITORS, type TaskBoardEditors } from '../tasks/board/board-editors';
import { deriveBoardRow } from '../tasks/board/board-rows';
import TaskEditorsHost from '../tasks/editing/TaskEditorsHost.vue';
import { boardFixture, draftOf, serviceTodo } from '../test-support/board-fixture';

async function settle(): Promise<void> {
  await flushPromises();
  await new Promise((resolve) => setTimeout(resolve, 0));
  await flushPromises();
}

function hostOver(board: ReturnType<typeof boardFixture>) {
  let editors: TaskBoardEditors | null = null;
  const Child = defineComponent({
    setup() {
      editors = inject(TASK_BOARD_EDITORS, null);
      return () => h('div');
    },
  });
  const host = mount(TaskEditorsHost, { props: { operations: board.controller }, slots: { default: () => h(Child) }, attachTo: document.body });
  return { host, editors: () => editors! };
}

const groupChoices = (host: ReturnType<typeof hostOver>['host']) =>
  host.findAll('.detail-select__option').map((option) => option.text());

// The host loads the editor when first opened; loaded here once, it opens within a test's wait.
beforeAll(() => import('../tasks/editing/TaskDetailEditor.vue'));

afterEach(() => {
  toast.clear();
  document.body.innerHTML = '';
});

describe('the detail editor of a draft card', () => {
  test('offers the fixed draft groups, saves an empty title as 未命名任务 locally and says 任务详情已保存', async () => {
    const draft = draftOf(serviceTodo(9, { name: '季度复盘' }), { id: 'pending_detail01', group: '客户跟进', selected: false });
    const board = boardFixture({ todos: [serviceTodo(1)], groups: [{ id: 'g1', name: '工作', isDefault: true }], drafts: [draft] });
    const { host, editors } = hostOver(board);

    editors().openTaskDetail({ task: deriveBoardRow(board.store.pendingTasks[0]!, 0), trigger: null });
    await settle();
    await host.get('.detail-select__button[aria-label="任务分组"]').trigger('click');
    await settle();
    expect(groupChoices(host)).toEqual(['今日任务', '客户跟进', '内容创作', '个人事务']);

    await host.get('.detail-select__button[aria-label="任务分组"]').trigger('click');
    await host.get('[data-field="repeat"]').trigger('click');
    await settle();
    await host.get('[data-repeat="daily"]').trigger('click');
    await settle();
    expect(toast.toasts.at(-1)).toMatchObject({ type: 'success', message: '详情循环已改为每天' });

    await host.get('[data-field="title"]').setValue('   ');
    await host.get('[data-action="save-detail"]').trigger('click');
    await settle();
    expect(host.find('[data-editor="detail"]').exists()).toBe(false);
    expect(board.store.pendingTasks[0]).toMatchObject({ id: 'pending_detail01', title: '未命名任务', selected: true });
    expect(toast.toasts.at(-1)).toMatchObject({ type: 'success', message: '任务详情已保存' });
    expect(board.service.requests.filter((line) => !line.startsWith('GET'))).toEqual([]);
    host.unmount();
  });

  test('a board task keeps the board groups and the board text', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)], groups: [{ id: 'g1', name: '工作', isDefault: true }] });
    const { host, editors } = hostOver(board);
    editors().openTaskDetail({ task: deriveBoardRow(board.task(1)!, 0), trigger: null });
    await settle();
    await host.get('.detail-select__button[aria-label="任务分组"]').trigger('click');
    await settle();
    expect(groupChoices(host)).not.toContain('内容创作');
    await host.get('[data-action="save-detail"]').trigger('click');
    await settle();
    expect(toast.toasts.at(-1)).toMatchObject({ type: 'success', message: '已保存任务详情' });
    host.unmount();
  });
});
