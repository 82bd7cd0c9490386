import { mount } from '@vue/test-utils';
import { describe, expect, test } from 'vitest';
import PageTabNav from './PageTabNav.vue';

const global = { directives: { 'window-drag': {} } };

describe('the page tabs', () => {
  test('six tabs in order, the friend badge, the current one marked, 缩小', async () => {
    const wrapper = mount(PageTabNav, { props: { active: 'memo', friendRequestCount: 3 }, global });
    expect(wrapper.findAll('[data-page-tab]').map((tab) => tab.text())).toEqual(['今日任务', '备忘录', '任务卡片', '好友 3', '任务看板', '账号与设置']);
    expect(wrapper.get('[aria-current="page"]').attributes('data-page-tab')).toBe('memo');
    await wrapper.get('[data-page-tab="task-board"]').trigger('click');
    await wrapper.get('[aria-label="缩小"]').trigger('click');
    expect(wrapper.emitted('choose')).toEqual([['task-board']]);
    expect(wrapper.emitted('minimize')).toHaveLength(1);
    await wrapper.setProps({ friendRequestCount: 0, active: null });
    expect(wrapper.find('[data-friend-badge]').exists()).toBe(false);
    expect(wrapper.find('[aria-current="page"]').exists()).toBe(false);
  });
});
