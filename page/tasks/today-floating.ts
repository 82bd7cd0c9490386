// The docking today window's side of docking, pinning and dragging: the native state it shows,
// and the commands its gestures send.
import { ref } from 'vue';
import {
  cancelTodayWindowAutoHide,
  errorText,
  expandTodayWindowIfDocked,
  getTodayWindowState,
  invoke,
  listen,
  scheduleTodayWindowAutoHide,
  setTodayWindowDragging,
  type TodayWindowEdge,
} from '../foundation/native-bridge';
import { beginWindowDrag, canBeginWindowDrag } from '../foundation/window-drag';

export const TODAY_WINDOW_STATE_EVENT = 'quorvel:today-window-state';
export const TODAY_SET_VIEW_EVENT = 'quorvel:today-set-view';
/** After docking, a pointer still over the strip must not bring the window straight back. */
export const DOCK_ENTER_GUARD_MS = 650;

const EDGES: readonly TodayWindowEdge[] = ['left', 'right', 'top'];

export interface FloatingOptions {
  /** The native side asked the window to show another view. */
  onSetView: (view: 'today' | 'memo') => void;
  now?: () => number;
}

export function useTodayFloating(options: FloatingOptions) {
  const now = options.now ?? Date.now;
  const isDocked = ref(false);
  const isPinned = ref(false);
  const floatingEdge = ref<TodayWindowEdge>('right');
  const dragging = ref(false);
  let enterGuardUntil = 0;
  let releaseWatch: (() => void) | null = null;
  const stops: Array<() => void> = [];
  let stopped = false;

  function applyState(payload: unknown): void {
    if (payload === null || typeof payload !== 'object') return;
    const state = payload as { edge?: unknown; docked?: unknown; pinned?: unknown };
    if (EDGES.includes(state.edge as TodayWindowEdge)) floatingEdge.value = state.edge as TodayWindowEdge;
    if (typeof state.docked === 'boolean') isDocked.value = state.docked;
    if (typeof state.pinned === 'boolean') isPinned.value = state.pinned;
  }

  async function start(): Promise<void> {
    const keep = (stop: () => void) => (stopped ? stop() : stops.push(stop));
    try {
      keep(await listen(TODAY_WINDOW_STATE_EVENT, applyState));
      keep(
        await listen<unknown>(TODAY_SET_VIEW_EVENT, (view) => {
          if (view === 'today' || view === 'memo') options.onSetView(view);
        }),
      );
    } catch (error) {
      console.error('Failed to sync today window state:', errorText(error));
    }
    applyState(await getTodayWindowState());
  }

  function finishDrag(): void {
    releaseWatch?.();
    releaseWatch = null;
    if (!dragging.value) return;
    dragging.value = false;
    void setTodayWindowDragging(false);
  }

  /** A press on the page (not on a control) moves the window unless it is pinned. */
  function onPress(event: MouseEvent): void {
    if (isPinned.value || !canBeginWindowDrag(event)) return;
    // A drag whose release never arrived ends before the next one starts.
    finishDrag();
    void beginWindowDrag(event, async () => {
      dragging.value = true;
      const release = () => finishDrag();
      window.addEventListener('mouseup', release, { once: true, capture: true });
      window.addEventListener('pointerup', release, { once: true, capture: true });
      releaseWatch = () => {
        window.removeEventListener('mouseup', release, { capture: true });
        window.removeEventListener('pointerup', release, { capture: true });
      };
      await setTodayWindowDragging(true);
    });
  }

  async function onPointerEnter(): Promise<void> {
    if (now() < enterGuardUntil) return;
    await cancelTodayWindowAutoHide();
    if (isPinned.value) return;
    if (await expandTodayWindowIfDocked()) isDocked.value = false;
  }

  function onPointerLeave(): void {
    if (isPinned.value || dragging.value) return;
    void scheduleTodayWindowAutoHide();
  }

  async function dock(): Promise<void> {
    if (isPinned.value) return;
    enterGuardUntil = now() + DOCK_ENTER_GUARD_MS;
    isDocked.value = true;
    try {
      await invoke('dock_today_window');
    } catch (error) {
      console.error('Failed to dock today window:', errorText(error));
      isDocked.value = false;
    }
  }

  async function togglePinned(): Promise<void> {
    const pinned = !isPinned.value;
    isPinned.value = pinned;
    if (pinned) isDocked.value = false;
    try {
      await invoke('set_today_window_pinned', { pinned });
    } catch (error) {
      console.error('Failed to update today window pin state:', errorText(error));
      isPinned.value = !pinned;
    }
  }

  function stop(): void {
    stopped = true;
    finishDrag();
    for (const item of stops.splice(0)) item();
  }

  return { isDocked, isPinned, floatingEdge, dragging, start, stop, onPress, onPointerEnter, onPointerLeave, dock, togglePinned, applyState };
}
