import { mount } from '@vue/test-utils';
import { defineComponent, h } from 'vue';
import { afterEach, describe, expect, test } from 'vitest';
import { subtaskDropIndex, useSubtaskDrag } from './use-subtask-drag';

describe('the drop index', () => {
  test.each([
    ['another row of the task', { taskId: 'a', index: 2 }, 2],
    ['the same row', { taskId: 'a', index: 1 }, null],
    ["another task's row", { taskId: 'b', index: 0 }, null],
    ['no row', null, null],
  ])('%s', (_case, hovered, expected) => {
    expect(subtaskDropIndex({ taskId: 'a', index: 1 }, hovered)).toBe(expected);
  });
});

describe('dragging subtask rows', () => {
  const original = document.elementFromPoint;
  afterEach(() => {
    document.elementFromPoint = original;
    document.body.innerHTML = '';
  });

  function view() {
    const events: string[] = [];
    const Rows = defineComponent({
      setup() {
        const drag = useSubtaskDrag({ started: () => events.push('started'), moved: (task, from, to) => events.push(`moved ${task} ${from}->${to}`) });
        const row = (task: string, index: number) =>
          h('div', { class: `row-${task}-${index}`, 'data-subtask-task': task, 'data-subtask-index': index }, [h('input', { type: 'checkbox' }), h('span', 'name')]);
        return () => h('div', { onPointerdown: drag.press }, [row('a', 0), row('a', 1), row('a', 2), row('b', 0)]);
      },
    });
    return { wrapper: mount(Rows, { attachTo: document.body }), events };
  }
  const pointer = (type: string, x: number, y: number, target: EventTarget = window) =>
    target.dispatchEvent(Object.assign(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y, button: 0 }), { pointerId: 1 }));
  const over = (selector: string) => {
    document.elementFromPoint = () => document.querySelector(`${selector} span`);
  };

  test('a move of 4 px starts the drag; the release over another row of the task moves it', () => {
    const { events } = view();
    pointer('pointerdown', 10, 10, document.querySelector('.row-a-0 span')!);
    pointer('pointermove', 12, 12);
    expect(events).toEqual([]);
    pointer('pointermove', 10, 30);
    over('.row-a-2');
    pointer('pointerup', 10, 60);
    expect(events).toEqual(['started', 'moved a 0->2']);
  });

  test.each([
    ["another task's row is ignored", '.row-b-0', 'span', ['started']],
    ['a press on the check box is no drag', '.row-a-2', 'input', []],
  ])('%s', (_case, target, pressOn, expected) => {
    const { events } = view();
    pointer('pointerdown', 10, 10, document.querySelector(`.row-a-0 ${pressOn}`)!);
    pointer('pointermove', 10, 40);
    over(target);
    pointer('pointerup', 10, 60);
    expect(events).toEqual(expected);
  });

  test('a cancelled pointer ends the drag without a move', () => {
    const { events } = view();
    pointer('pointerdown', 10, 10, document.querySelector('.row-a-0 span')!);
    pointer('pointermove', 10, 40);
    window.dispatchEvent(new Event('pointercancel'));
    over('.row-a-2');
    pointer('pointerup', 10, 60);
    expect(events).toEqual(['started']);
  });
});
