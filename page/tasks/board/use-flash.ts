// Short-lived marks (a highlighted row, a "scrolling" table): each key has one timer, and a new
// mark replaces the running one.
import { onScopeDispose, reactive } from 'vue';

export const HIGHLIGHT_MS = 900;
export const RESTORE_FLASH_MS = 760;
export const SCROLLING_MS = 520;

export function useFlash() {
  const marks = reactive(new Map<string, string>());
  const timers = new Map<string, ReturnType<typeof setTimeout>>();

  function flash(slot: string, value: string, duration: number): void {
    const running = timers.get(slot);
    if (running) clearTimeout(running);
    marks.set(slot, value);
    timers.set(
      slot,
      setTimeout(() => {
        timers.delete(slot);
        marks.delete(slot);
      }, duration),
    );
  }

  const is = (slot: string, value: string) => marks.get(slot) === value;

  onScopeDispose(() => {
    for (const timer of timers.values()) clearTimeout(timer);
    timers.clear();
  });
  return { marks, flash, is };
}
