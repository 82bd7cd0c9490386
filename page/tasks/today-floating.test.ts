import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import { useTodayFloating } from './today-floating';

afterEach(() => {
  delete window.__QUORVEL__;
  vi.restoreAllMocks();
});

const invoked = (bridge: ReturnType<typeof installFakeNativeBridge>) => bridge.calls.filter(([kind]) => kind === 'invoke').map(([, command, args]) => [command, args]);

describe('the floating window controls', () => {
  it('takes the native state at start and from events, ignoring an unknown edge', async () => {
    const bridge = installFakeNativeBridge('today-floating', (command) => (command === 'get_today_window_state' ? { edge: 'left', docked: true, pinned: false } : null));
    const views: string[] = [];
    const floating = useTodayFloating({ onSetView: (view) => views.push(view) });
    await floating.start();
    expect([floating.floatingEdge.value, floating.isDocked.value]).toEqual(['left', true]);
    bridge.deliver('quorvel:today-window-state', { edge: 'bottom', docked: false, pinned: true });
    expect([floating.floatingEdge.value, floating.isDocked.value, floating.isPinned.value]).toEqual(['left', false, true]);
    bridge.deliver('quorvel:today-set-view', 'memo');
    bridge.deliver('quorvel:today-set-view', 'other');
    expect(views).toEqual(['memo']);
    floating.stop();
    expect(bridge.handlers.size).toBe(0);
  });

  it('does not expand when the pointer enters within 650 ms after "最小化"', async () => {
    let now = 10_000;
    const bridge = installFakeNativeBridge('today-floating', (command) => (command === 'expand_today_window_if_docked' ? true : null));
    const floating = useTodayFloating({ onSetView: () => {}, now: () => now });
    await floating.dock();
    expect(floating.isDocked.value).toBe(true);
    now += 600;
    await floating.onPointerEnter();
    expect(invoked(bridge).map(([command]) => command)).toEqual(['dock_today_window']);
    now += 100;
    await floating.onPointerEnter();
    expect(invoked(bridge).map(([command]) => command)).toEqual(['dock_today_window', 'cancel_today_window_auto_hide', 'expand_today_window_if_docked']);
    expect(floating.isDocked.value).toBe(false);
  });

  it('flips a failed pin back and clears docking when pinned', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    installFakeNativeBridge('today-floating', (command) => {
      if (command === 'set_today_window_pinned') throw new Error('no window');
      return null;
    });
    const floating = useTodayFloating({ onSetView: () => {} });
    floating.isDocked.value = true;
    await floating.togglePinned();
    expect(floating.isPinned.value).toBe(false);
    expect(floating.isDocked.value).toBe(false);
    expect(console.error).toHaveBeenCalledWith('Failed to update today window pin state:', 'no window');
  });

  it('clears the docked flag when docking fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    installFakeNativeBridge('today-floating', (command) => {
      if (command === 'dock_today_window') throw new Error('gone');
      return null;
    });
    const floating = useTodayFloating({ onSetView: () => {} });
    await floating.dock();
    expect(floating.isDocked.value).toBe(false);
  });

  it('reports a drag before it starts and its end on the next release; leaving while dragging schedules nothing', async () => {
    const bridge = installFakeNativeBridge('today-floating');
    const floating = useTodayFloating({ onSetView: () => {} });
    const surface = document.createElement('div');
    document.body.append(surface);
    surface.addEventListener('mousedown', (event) => floating.onPress(event));
    surface.dispatchEvent(new MouseEvent('mousedown', { button: 0, bubbles: true }));
    await vi.waitFor(() => expect(invoked(bridge).map(([command]) => command)).toEqual(['set_today_window_dragging', 'window:start_dragging']));
    floating.onPointerLeave();
    window.dispatchEvent(new MouseEvent('mouseup'));
    await vi.waitFor(() => expect(invoked(bridge).at(-1)).toEqual(['set_today_window_dragging', { dragging: false }]));
    expect(invoked(bridge)[0]).toEqual(['set_today_window_dragging', { dragging: true }]);
    floating.onPointerLeave();
    expect(invoked(bridge).at(-1)?.[0]).toBe('schedule_today_window_auto_hide');
    surface.remove();
  });
});
