import { mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, nextTick, ref } from 'vue';
import { beginWindowDrag, canBeginWindowDrag, windowDragDirective } from './window-drag';

function installShell() {
  const invoke = vi.fn(async () => null);
  window.__QUORVEL__ = { label: 'main', invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
  return invoke;
}

function press(target: Element, init: MouseEventInit = {}) {
  const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, ...init });
  target.dispatchEvent(event);
  return event;
}

function drags(invoke: ReturnType<typeof installShell>) {
  return invoke.mock.calls.filter((call) => (call as unknown[])[0] === 'window:start_dragging').length;
}

afterEach(() => {
  delete window.__QUORVEL__;
  document.body.innerHTML = '';
});

describe('drag rules', () => {
  it.each([
    ['<button><span id="t">x</span></button>', false],
    ['<input id="t">', false],
    ['<a href="#"><b id="t">x</b></a>', false],
    ['<div role="menu"><div id="t"></div></div>', false],
    ['<div contenteditable="true"><p id="t"></p></div>', false],
    ['<div draggable="true"><p id="t"></p></div>', false],
    ['<div data-window-no-drag="true"><p id="t"></p></div>', false],
    ['<div class="task-detail-backdrop"><p id="t"></p></div>', false],
    ['<div class="window-no-drag" id="t"></div>', false],
    ['<header><h1 id="t">title</h1></header>', true],
  ])('a press in %s may drag: %j', (html, allowed) => {
    document.body.innerHTML = html;
    const target = document.getElementById('t')!;
    const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 });
    Object.defineProperty(event, 'target', { value: target });
    expect(canBeginWindowDrag(event)).toBe(allowed);
  });

  it('only the primary button and an uncancelled press count', () => {
    document.body.innerHTML = '<div id="t"></div>';
    const target = document.getElementById('t')!;
    const secondary = new MouseEvent('mousedown', { button: 2 });
    Object.defineProperty(secondary, 'target', { value: target });
    expect(canBeginWindowDrag(secondary)).toBe(false);
    const cancelled = new MouseEvent('mousedown', { button: 0, cancelable: true });
    cancelled.preventDefault();
    Object.defineProperty(cancelled, 'target', { value: target });
    expect(canBeginWindowDrag(cancelled)).toBe(false);
  });

  it('runs the step first, then asks the shell, ignoring a refusal', async () => {
    const order: string[] = [];
    window.__QUORVEL__ = {
      label: 'today-floating',
      invoke: (async (command: string) => {
        order.push(command);
        throw 'not allowed';
      }) as never,
      listen: async () => () => {},
      emit: async () => {},
    };
    document.body.innerHTML = '<div id="t"></div>';
    const event = new MouseEvent('mousedown', { button: 0 });
    Object.defineProperty(event, 'target', { value: document.getElementById('t') });
    await expect(beginWindowDrag(event, () => void order.push('before'))).resolves.toBe(true);
    expect(order).toEqual(['before', 'window:start_dragging']);
  });
});

describe('window-drag directive', () => {
  const Host = defineComponent({
    directives: { windowDrag: windowDragDirective },
    setup: () => ({ shown: ref(true) }),
    template: `
      <div v-if="shown" id="outer" v-window-drag>
        <span id="plain">text</span>
        <button id="button"><i id="icon"></i></button>
        <div id="inner" v-window-drag><span id="inner-text"></span></div>
        <div id="self" v-window-drag.self><span id="self-child"></span></div>
      </div>`,
  });

  it('marks boundaries and drags once for a press, never for a control', async () => {
    const invoke = installShell();
    const wrapper = mount(Host, { attachTo: document.body });
    const outer = document.getElementById('outer')!;
    expect(outer.getAttribute('data-window-drag-boundary')).toBe('true');
    expect('__quorvelWindowDragHandler__' in outer).toBe(true);

    press(document.getElementById('plain')!);
    await nextTick();
    expect(drags(invoke)).toBe(1);

    press(document.getElementById('icon')!);
    await nextTick();
    expect(drags(invoke)).toBe(1);

    press(document.getElementById('inner-text')!);
    await nextTick();
    expect(drags(invoke)).toBe(2);

    press(document.getElementById('self-child')!);
    await nextTick();
    expect(drags(invoke)).toBe(2);
    press(document.getElementById('self')!);
    await nextTick();
    expect(drags(invoke)).toBe(3);
    wrapper.unmount();
  });

  it('removes its mark and handler when the element goes away', async () => {
    const invoke = installShell();
    const wrapper = mount(Host, { attachTo: document.body });
    const outer = document.getElementById('outer')!;
    (wrapper.vm as unknown as { shown: boolean }).shown = false;
    await nextTick();
    expect(outer.hasAttribute('data-window-drag-boundary')).toBe(false);
    expect('__quorvelWindowDragHandler__' in outer).toBe(false);
    press(outer);
    await nextTick();
    expect(drags(invoke)).toBe(0);
    wrapper.unmount();
  });
});
