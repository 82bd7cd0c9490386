import { mount } from '@vue/test-utils';
import { describe, expect, test } from 'vitest';
import ChatComposer from './ChatComposer.vue';

describe('the composer', () => {
  test.each([
    [{}, true],
    [{ shiftKey: true }, false],
    [{ ctrlKey: true }, false],
    [{ altKey: true }, false],
    [{ metaKey: true }, false],
    [{ isComposing: true }, false],
    [{ keyCode: 229 }, false],
  ])('Enter with %j sends: %s', async (modifiers, sends) => {
    const wrapper = mount(ChatComposer, { props: { modelValue: '明天下午3点提交周报', busy: false } });
    const box = wrapper.get('textarea');
    expect(box.attributes('placeholder')).toBe('把想法变成待办，把待办交给 Quorvel：');
    const event = new KeyboardEvent('keydown', { key: 'Enter', cancelable: true, ...modifiers });
    if ('keyCode' in modifiers) Object.defineProperty(event, 'keyCode', { value: modifiers.keyCode });
    box.element.dispatchEvent(event);
    expect(wrapper.emitted('send') ?? []).toEqual(sends ? [['明天下午3点提交周报']] : []);
    expect(event.defaultPrevented).toBe(sends);
  });

  test('"发送" is disabled while the assistant is busy or the text is blank', async () => {
    const wrapper = mount(ChatComposer, { props: { modelValue: '你好', busy: true } });
    const send = wrapper.get('[data-action="send"]');
    expect([send.text(), send.attributes('disabled')]).toEqual(['发送', '']);
    await wrapper.setProps({ busy: false });
    expect(send.attributes('disabled')).toBeUndefined();
    await send.trigger('click');
    expect(wrapper.emitted('send')).toEqual([['你好']]);
    await wrapper.setProps({ modelValue: '  ' });
    expect(send.attributes('disabled')).toBe('');
  });
});
