import { describe, expect, it } from 'vitest';
import { reactive } from 'vue';
import { listenForStateChanges } from './state-change-listener';

interface Item {
  name: string;
  tags: string[];
  detail?: { note: string };
}

function listened(initial: { items: Item[]; title: string; extra?: Record<string, unknown> }) {
  const state = reactive(initial);
  let heard = 0;
  const listener = listenForStateChanges(
    () => state,
    () => (heard += 1),
  );
  return { state, listener, heard: () => heard };
}

describe('state change listener', () => {
  it('hears a change at any depth, once per change, without reading the state again', () => {
    const { state, heard } = listened({ items: [{ name: 'a', tags: ['x'], detail: { note: 'n' } }], title: 't' });
    state.title = 'u';
    state.items[0]!.name = 'b';
    state.items[0]!.tags.push('y');
    state.items[0]!.detail!.note = 'm';
    expect(heard()).toBe(4);
  });

  it('hears changes inside objects added since, once caught up', () => {
    const { state, listener, heard } = listened({ items: [], title: 't' });
    state.items.push({ name: 'a', tags: [] });
    state.extra = { nested: { deep: 1 } };
    expect(heard()).toBe(2);
    listener.catchUp();
    state.items[0]!.tags.push('x');
    (state.extra.nested as { deep: number }).deep = 2;
    expect(heard()).toBe(4);
  });

  it('lets go of objects taken out, and keeps an object that is still held elsewhere', () => {
    const shared = { name: 's', tags: [] };
    const { state, listener, heard } = listened({ items: [{ name: 'a', tags: [] }, shared], title: 't', extra: { shared } });
    const removed = state.items[0]!;
    state.items.splice(0, 2);
    listener.catchUp();
    const before = heard();
    removed.name = 'gone';
    expect(heard()).toBe(before);
    (state.extra!.shared as Item).name = 'still';
    expect(heard()).toBe(before + 1);
  });

  it('hears nothing once stopped', () => {
    const { state, listener, heard } = listened({ items: [{ name: 'a', tags: [] }], title: 't' });
    listener.stop();
    state.title = 'u';
    state.items[0]!.name = 'b';
    expect(heard()).toBe(0);
  });
});
