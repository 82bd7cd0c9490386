// Hears any change anywhere under a reactive state without walking the whole state again after
// each change: every object and array of the state is listened to on its own, for its own keys
// and items only. After a change, only the objects that changed are read again, and the objects
// they gained or lost are listened to or let go.
import { effectScope, ReactiveEffect, toRaw } from 'vue';

export interface StateChangeListener {
  /** Listens again to the objects that changed since the last call, and to those they brought in. */
  catchUp(): void;
  stop(): void;
}

interface Listened {
  effect: ReactiveEffect<object[]>;
  /** The objects and arrays directly under this one, as last read. */
  children: object[];
  /** How many places of the state hold this object. */
  uses: number;
  stopped: boolean;
}

const isObject = (value: unknown): value is object => value !== null && typeof value === 'object';

/** Reads the keys and values of one object or array (not deeper) and answers the objects among them. */
function readOneLevel(value: object): object[] {
  const children: object[] = [];
  if (Array.isArray(value)) {
    for (let index = 0; index < value.length; index += 1) {
      const item: unknown = value[index];
      if (isObject(item)) children.push(item);
    }
    return children;
  }
  const record = value as Record<string, unknown>;
  for (const key in record) {
    const item = record[key];
    if (isObject(item)) children.push(item);
  }
  return children;
}

/**
 * Calls `onChange` on every change under what `root` answers (read inside a reactive effect, so
 * that replacing the root is heard too). `onChange` runs at once and must be cheap; the listener
 * follows the objects added by the changes only at the next `catchUp`.
 */
export function listenForStateChanges(root: () => unknown, onChange: () => void): StateChangeListener {
  const listened = new Map<object, Listened>();
  const changed = new Set<Listened>();
  let stopped = false;

  function listen(key: object, read: () => object[]): void {
    const existing = listened.get(key);
    if (existing) {
      existing.uses += 1;
      return;
    }
    const entry: Listened = { effect: new ReactiveEffect(read), children: [], uses: 1, stopped: false };
    entry.effect.scheduler = () => {
      if (entry.stopped || stopped) return;
      changed.add(entry);
      onChange();
    };
    listened.set(key, entry);
    entry.children = entry.effect.run();
    for (const child of entry.children) listen(toRaw(child), () => readOneLevel(child));
  }

  function letGo(child: object): void {
    const key = toRaw(child);
    const entry = listened.get(key);
    if (!entry) return;
    entry.uses -= 1;
    if (entry.uses > 0) return;
    listened.delete(key);
    changed.delete(entry);
    entry.stopped = true;
    entry.effect.stop();
    for (const grandchild of entry.children) letGo(grandchild);
  }

  function readAgain(entry: Listened): void {
    const before = entry.children;
    entry.children = entry.effect.run();
    // What stays keeps its listener: the new children are counted before the old ones are let go.
    for (const child of entry.children) listen(toRaw(child), () => readOneLevel(child));
    for (const child of before) letGo(child);
  }

  // The listeners belong to no component: they live as long as the state, until `stop`.
  const detached = <T>(work: () => T): T => effectScope(true).run(work) as T;
  const rootKey = {};
  detached(() =>
    listen(rootKey, () => {
      const value = root();
      return isObject(value) ? [value] : [];
    }),
  );

  return {
    catchUp() {
      if (stopped || changed.size === 0) return;
      detached(() => {
        while (changed.size > 0) {
          const [entry] = changed;
          changed.delete(entry!);
          if (!entry!.stopped) readAgain(entry!);
        }
      });
    },
    stop() {
      stopped = true;
      changed.clear();
      for (const entry of listened.values()) {
        entry.stopped = true;
        entry.effect.stop();
      }
      listened.clear();
    },
  };
}
