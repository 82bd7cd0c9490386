// Escape in the settings view closes one dialog, the most important open one first: the phone
// dialog, the feedback dialog, the sync dialog, then a confirmation.
import { inject, onScopeDispose, provide, type InjectionKey } from 'vue';

export const ESCAPE_PRIORITY = { phone: 4, feedback: 3, sync: 2, confirm: 1 } as const;

interface EscapeEntry {
  priority: number;
  /** True when this dialog is open and may be closed now. */
  closable: () => boolean;
  close: () => void;
}

export class EscapeStack {
  private readonly entries = new Set<EscapeEntry>();

  add(entry: EscapeEntry): () => void {
    this.entries.add(entry);
    return () => this.entries.delete(entry);
  }

  /** Closes the highest-priority closable dialog; answers whether one was closed. */
  escape(): boolean {
    const target = [...this.entries].filter((entry) => entry.closable()).sort((a, b) => b.priority - a.priority)[0];
    target?.close();
    return target !== undefined;
  }
}

const ESCAPE_KEY: InjectionKey<EscapeStack> = Symbol('settings-escape');

export function provideEscapeStack(): EscapeStack {
  const stack = new EscapeStack();
  provide(ESCAPE_KEY, stack);
  return stack;
}

/** Registers a dialog with the view's Escape handling for the life of the calling component. */
export function useEscapeClose(priority: number, closable: () => boolean, close: () => void): void {
  const stack = inject(ESCAPE_KEY, null);
  if (!stack) return;
  onScopeDispose(stack.add({ priority, closable, close }));
}
