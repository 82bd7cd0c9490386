import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { toast } from '../foundation/toast';
import { draftOf, serviceTodo } from '../test-support/board-fixture';
import { useWorkspaceStore } from '../tasks/workspace-store';
import DraftCardList from './DraftCardList.vue';
import { UPDATED_MARK_MS } from './card-drawer';
import DraftCardPanel from './DraftCardPanel.vue';

const pinia = createPinia();
beforeAll(() => setActivePinia(pinia));

function setUp() {
  const store = useWorkspaceStore();
  const draft = draftOf(serviceTodo(9, { name: '季度复盘' }), {
    id: 'pending_card0001',
    selected: false,
    expanded: true,
    priority: 'medium',
    subtasks: [
      { id: 'sub_1', name: '收集数据', completed: false },
      { id: 'sub_2', name: '写总结', completed: false },
      { id: 'sub_3', name: '开会', completed: false },
    ],
  });
  store.pendingTasks = [draft];
  const wrapper = mount(DraftCardList, { props: { drafts: store.pendingTasks, executeHint: () => null }, global: { plugins: [pinia] } });
  const refresh = () => wrapper.setProps({ drafts: store.pendingTasks });
  return { store, wrapper, refresh, card: () => store.pendingTasks[0]! };
}

describe('a draft card', () => {
  beforeEach(() => toast.clear());

  test('renames in place: Enter saves a non-empty title, Escape cancels; the draft becomes selected', async () => {
    const { wrapper, refresh, card } = setUp();
    await wrapper.get('.draft-card__title').trigger('dblclick');
    await wrapper.get('[aria-label="任务标题"]').setValue('  ');
    await wrapper.get('[aria-label="任务标题"]').trigger('keydown', { key: 'Enter' });
    expect(card().title).toBe('季度复盘');
    await wrapper.get('.draft-card__title').trigger('dblclick');
    await wrapper.get('[aria-label="任务标题"]').setValue('季度复盘会');
    await wrapper.get('[aria-label="任务标题"]').trigger('keydown', { key: 'Escape' });
    expect(card().title).toBe('季度复盘');
    await wrapper.get('.draft-card__title').trigger('keydown', { key: 'Enter' });
    await wrapper.get('[aria-label="任务标题"]').setValue('季度复盘会');
    await wrapper.get('[aria-label="任务标题"]').trigger('keydown', { key: 'Enter' });
    await refresh();
    expect([card().title, card().selected, card().pendingAction]).toEqual(['季度复盘会', true, 'create']);
    expect(wrapper.get('.draft-card__title').text()).toBe('季度复盘会');
  });

  test('participants show as the board does: up to three initials, +N and {n}人, or the add sign', async () => {
    const { wrapper, store, refresh } = setUp();
    const pill = () => wrapper.get('[data-action="draft-participants"]');
    expect([pill().attributes('aria-label'), pill().text()]).toEqual(['添加任务参与人', '添加参与人']);
    store.pendingTasks = [{ ...store.pendingTasks[0]!, participants: ['陈一鸣', 'lily', '韩梅梅', '王芳'] }];
    await refresh();
    expect(pill().attributes('aria-label')).toBe('编辑 4 位任务参与人');
    expect(pill().findAll('.participant-pill__initial').map((initial) => initial.text())).toEqual(['陈', 'L', '韩', '+1']);
    expect(pill().get('.participant-pill__text').text()).toBe('4人');
  });

  test('the priority cycles, a subtask dropped onto another moves there', async () => {
    const { wrapper, refresh, card } = setUp();
    await wrapper.get('[data-action="cycle-priority"]').trigger('click');
    await refresh();
    expect(wrapper.get('[data-action="cycle-priority"]').text()).not.toBe('中');
    const rows = () => wrapper.findAll('[data-subtask-name]');
    await rows()[2]!.trigger('dragstart', { dataTransfer: { setData: () => undefined } });
    await rows()[0]!.trigger('dragover');
    await rows()[0]!.trigger('drop');
    await vi.waitFor(() => expect(card().subtasks.map((sub) => sub.name)).toEqual(['开会', '收集数据', '写总结']));
    await refresh();
    expect(rows().map((row) => row.attributes('data-subtask-name'))).toEqual(['开会', '收集数据', '写总结']);
    expect(toast.toasts.map((item) => item.message)).toContain('子任务顺序已更新');
  });

  test('"添加子任务" adds 新子任务; a subtask renames on double-click', async () => {
    const { wrapper, refresh, card } = setUp();
    await wrapper.get('[data-action="add-subtask"]').trigger('click');
    expect(card().subtasks.at(-1)!.name).toBe('新子任务');
    await refresh();
    await wrapper.get('[data-subtask-name="收集数据"] .draft-card__subtask-name').trigger('dblclick');
    await wrapper.get('[aria-label="子任务名称"]').setValue('收集销售数据');
    await wrapper.get('[aria-label="子任务名称"]').trigger('keydown', { key: 'Enter' });
    expect(card().subtasks[0]!.name).toBe('收集销售数据');
  });
});

describe('the card drawer', () => {
  test('marks itself updated for a moment after the assistant adjusted its cards', async () => {
    vi.useFakeTimers();
    try {
      const wrapper = mount(DraftCardPanel, {
        props: { drafts: [], selectedCount: 0, applicableCount: 0, updating: false, updatedNonce: 0, executeHint: () => null },
        global: { plugins: [pinia] },
      });
      const panel = () => wrapper.get('[data-draft-panel]');
      expect(panel().attributes('data-updated')).toBeUndefined();
      await wrapper.setProps({ updating: true });
      expect(wrapper.text()).toContain('正在根据对话调整任务卡片');
      expect(wrapper.text()).toContain('生成字段、校验时间与提醒');
      await wrapper.setProps({ updating: false, updatedNonce: 1 });
      expect(panel().attributes('data-updated')).toBe('true');
      vi.advanceTimersByTime(UPDATED_MARK_MS - 1);
      await wrapper.vm.$nextTick();
      expect(panel().attributes('data-updated')).toBe('true');
      vi.advanceTimersByTime(1);
      await wrapper.vm.$nextTick();
      expect(panel().attributes('data-updated')).toBeUndefined();
    } finally {
      vi.useRealTimers();
    }
  });
});
