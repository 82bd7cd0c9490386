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

  test('three attachment chips, the rest behind "+{n}" in 更多附件; removing and 加入备忘录 go to the workspace', async () => {
    const attachments = ['a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt'].map((name, index) => ({ id: `attachment_${index}`, name, size: '1 KB', status: '待 Quorvel 解析' }));
    const wrapper = mount(ChatComposer, { props: { modelValue: '', busy: false, attachments } });
    expect(wrapper.findAll('[data-attachment-chip]').map((chip) => chip.text())).toEqual(['a.txt1 KB · 待 Quorvel 解析', 'b.txt1 KB · 待 Quorvel 解析', 'c.txt1 KB · 待 Quorvel 解析']);
    const more = wrapper.get('button[aria-label="更多附件"]');
    expect(more.text()).toBe('+2');
    await more.trigger('click');
    expect(wrapper.get('[role="dialog"][aria-label="更多附件"]').text()).toContain('e.txt');
    await wrapper.get('[aria-label="移除e.txt"]').trigger('click');
    await wrapper.get('[data-action="add-memo"]').trigger('click');
    expect(wrapper.emitted('remove-attachment')).toEqual([['attachment_4']]);
    expect(wrapper.emitted('add-memo')).toHaveLength(1);

    const input = wrapper.get('[data-attachment-input]');
    const files = [new File(['x'], '周报.docx'), new File(['yy'], '图.png')];
    Object.defineProperty(input.element, 'files', { value: files });
    await input.trigger('change');
    expect(wrapper.emitted('add-files')).toEqual([[[{ name: '周报.docx', size: 1 }, { name: '图.png', size: 2 }]]]);
  });
});
