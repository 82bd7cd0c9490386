import { mount } from '@vue/test-utils';
import { afterEach, describe, expect, test, vi } from 'vitest';
import ChatTabBar from './ChatTabBar.vue';
import type { ChatTab } from './chat-records';

const tabs: ChatTab[] = Array.from({ length: 6 }, (_, index) => ({ id: `chat_${index + 1}`, label: `对话${index + 1}`, state: index === 5 ? 'running' : 'complete' }));

describe('the chat tab bar', () => {
  afterEach(() => vi.restoreAllMocks());

  test('six tabs of which three fit, the last active: tabs four to six shown, one to three hidden', async () => {
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(34 + 154 * 3 + 16);
    const wrapper = mount(ChatTabBar, { props: { tabs, activeId: 'chat_6' } });
    await wrapper.vm.$nextTick();
    expect(wrapper.findAll('[data-chat-tab]').map((tab) => tab.attributes('data-chat-tab'))).toEqual(['对话4', '对话5', '对话6']);
    expect(wrapper.find('[data-chat-tab="对话6"]').classes()).toEqual(expect.arrayContaining(['chat-tab--active', 'chat-tab--running']));
    await wrapper.get('[aria-label="查看隐藏对话"]').trigger('click');
    const hidden = wrapper.get('[aria-label="隐藏对话"]');
    expect(hidden.findAll('[aria-label^="关闭"]').map((button) => button.attributes('aria-label'))).toEqual(['关闭对话1', '关闭对话2', '关闭对话3']);
    await hidden.findAll('.chat-tab-bar__hidden-row')[1]!.trigger('click');
    expect(wrapper.emitted('select')).toEqual([['chat_2']]);
    await wrapper.get('[data-chat-tab="对话5"] [aria-label="关闭对话5"]').trigger('click');
    expect(wrapper.emitted('close')).toEqual([['chat_5']]);
    expect(wrapper.emitted('select')).toHaveLength(1);
  });
});
