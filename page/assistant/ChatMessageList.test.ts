import { mount } from '@vue/test-utils';
import { describe, expect, test } from 'vitest';
import ChatMessageList from './ChatMessageList.vue';
import type { ChatMessage } from './chat-records';

const messages: ChatMessage[] = [
  { id: 'msg_user0001', role: 'user', content: '<b>不是粗体</b>' },
  { id: 'msg_reply001', role: 'assistant', content: '**好的** <img src=x onerror="alert(1)">', quickReplies: ['一', '二', '三'], streaming: false, feedback: 'like' },
  { id: 'msg_reply002', role: 'assistant', content: '', streaming: true },
];

describe('the conversation', () => {
  test('user text stays text, replies are sanitised Markdown, an empty reply waits', () => {
    const wrapper = mount(ChatMessageList, { props: { messages, busy: true } });
    const [user, reply, waiting] = wrapper.findAll('[data-message-role]');
    expect(user!.text()).toBe('<b>不是粗体</b>');
    expect(user!.find('b').exists()).toBe(false);
    expect(reply!.find('[data-reply] strong').text()).toBe('好的');
    expect(reply!.find('img').exists()).toBe(false);
    expect(waiting!.text()).toBe('正在整理任务...');
    expect(waiting!.find('[data-action="regenerate"]').exists()).toBe(false);
  });

  test('actions: regenerate is off while busy, feedback is given once, quick replies carry their position', async () => {
    const wrapper = mount(ChatMessageList, { props: { messages, busy: true } });
    const reply = wrapper.findAll('[data-message-role="assistant"]')[0]!;
    expect(reply.get('[data-action="regenerate"]').attributes('disabled')).toBe('');
    expect(reply.get('[data-action="dislike"]').attributes('disabled')).toBe('');
    await wrapper.setProps({ busy: false });
    await reply.get('[data-action="regenerate"]').trigger('click');
    await reply.get('[data-action="copy-reply"]').trigger('click');
    await reply.findAll('[data-action="quick-reply"]')[2]!.trigger('click');
    expect(wrapper.emitted('regenerate')).toEqual([[messages[1]]]);
    expect(wrapper.emitted('copy')).toEqual([[messages[1]]]);
    expect(wrapper.emitted('quick-reply')).toEqual([[messages[1], '三', 3]]);
  });

  test('the greeting before any question offers no regenerate, a reply to a question does', () => {
    const greeting: ChatMessage = { id: 'msg_greet001', role: 'assistant', content: '你好', streaming: false };
    const wrapper = mount(ChatMessageList, { props: { messages: [greeting, ...messages.slice(0, 2)], busy: false } });
    const [first, reply] = wrapper.findAll('[data-message-role="assistant"]');
    expect(first!.find('[data-action="copy-reply"]').exists()).toBe(true);
    expect(first!.find('[data-action="regenerate"]').exists()).toBe(false);
    expect(reply!.find('[data-action="regenerate"]').exists()).toBe(true);
  });

  test('a long chat renders its latest messages; scrolling to the top brings the earlier ones in', async () => {
    const long: ChatMessage[] = Array.from({ length: 200 }, (_, index) => ({ id: `msg_${index}`, role: index % 2 ? 'assistant' : 'user', content: `第${index}条` }));
    const wrapper = mount(ChatMessageList, { props: { messages: long, busy: false } });
    const rendered = () => wrapper.findAll('[data-message-role]');
    expect(rendered()).toHaveLength(60);
    expect(rendered().at(-1)!.text()).toContain('第199条');
    expect(wrapper.get('[data-chat-messages]').attributes('data-message-count')).toBe('200');
    (wrapper.get('[data-chat-messages]').element as HTMLElement).scrollTop = 0;
    await wrapper.get('[data-chat-messages]').trigger('scroll');
    await wrapper.vm.$nextTick();
    expect(rendered()).toHaveLength(120);
    await wrapper.setProps({ messages: long.slice(0, 100) });
    expect(rendered()).toHaveLength(60);
  });

  test('a streaming reply replaces only its last block as text arrives, and renders whole when finished', async () => {
    const streaming: ChatMessage = { id: 'msg_stream01', role: 'assistant', content: '### 计划\n\n第一段\n\n第二', streaming: true };
    const wrapper = mount(ChatMessageList, { props: { messages: [streaming], busy: true }, attachTo: document.body });
    const reply = () => wrapper.get('[data-reply]');
    const finishedBlock = reply().element.firstElementChild!;
    const touched: Node[] = [];
    const observer = new MutationObserver((records) => touched.push(...records.map((record) => record.target)));
    observer.observe(reply().element, { subtree: true, childList: true, characterData: true, attributes: true });

    await wrapper.setProps({ messages: [{ ...streaming, content: '### 计划\n\n第一段\n\n第二段写完了\n\n第三' }] });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(reply().element.firstElementChild).toBe(finishedBlock);
    expect(touched.filter((node) => finishedBlock.contains(node))).toEqual([]);
    expect(reply().find('h3').text()).toBe('计划');
    expect(reply().text().replace(/\s+/g, '')).toBe('计划第一段第二段写完了第三');

    await wrapper.setProps({ messages: [{ ...streaming, content: '### 计划\n\n第一段\n\n第二段写完了\n\n第三段', streaming: false }] });
    expect(reply().findAll('.chat-message__piece')).toHaveLength(1);
    expect(reply().text().replace(/\s+/g, '')).toBe('计划第一段第二段写完了第三段');
    observer.disconnect();
    wrapper.unmount();
  });
});
