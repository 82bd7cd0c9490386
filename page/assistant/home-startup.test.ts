import { describe, expect, test, vi } from 'vitest';
import { readHomeAppSettings, startHomePage, type HomeStartupDeps } from './home-startup';

function harness(settings = { floatingCards: true, commandBarShortcut: 'Ctrl+Alt+Space' }) {
  const calls: string[] = [];
  const frames: Array<() => void> = [];
  const handlers = new Map<string, () => void>();
  const deps: HomeStartupDeps = {
    settings: () => settings,
    reportPageView: () => calls.push('page-view'),
    startTodoCacheSync: () => calls.push('cache-sync'),
    loadBoard: () => calls.push('board'),
    loadFriends: () => calls.push('friends'),
    afterFrame: (work) => frames.push(work),
    openTodayWindow: async () => void calls.push('open-today'),
    registerShortcut: async (shortcut) => void calls.push(`register:${shortcut}`),
    unregisterShortcut: async (shortcut) => void calls.push(`unregister:${shortcut}`),
    listen: async (event, handler) => {
      handlers.set(event, handler);
      return () => {
        calls.push(`unlisten:${event}`);
        handlers.delete(event);
      };
    },
    onShortcut: () => calls.push('shortcut'),
    openSettings: () => calls.push('settings'),
    resendPendingFeedback: () => calls.push('feedback'),
    log: (message) => calls.push(`log:${message}`),
  };
  const runFrames = () => {
    while (frames.length) frames.shift()!();
  };
  return { deps, calls, frames, handlers, runFrames };
}

describe('the home page start-up', () => {
  test('opens the today window two frames later, hears the shortcut and the settings request, and undoes it all', async () => {
    const { deps, calls, frames, handlers, runFrames } = harness();
    const stop = startHomePage(deps);
    await vi.waitFor(() => expect(handlers.size).toBe(2));
    expect(calls).toEqual(['cache-sync', 'register:Ctrl+Alt+Space']);
    expect(frames).toHaveLength(1);
    frames.shift()!();
    expect(calls).not.toContain('open-today');
    // No service call before the window has painted.
    expect(calls).not.toContain('page-view');
    runFrames();
    await Promise.resolve();
    expect(calls).toEqual(expect.arrayContaining(['page-view', 'board', 'friends', 'open-today']));
    handlers.get('global-shortcut://pressed')!();
    handlers.get('quorvel:open-settings')!();
    expect(calls.slice(-2)).toEqual(['shortcut', 'settings']);

    stop();
    expect(handlers.size).toBe(0);
    expect(calls).toContain('unregister:Ctrl+Alt+Space');
  });

  test('kept feedback goes out again once the window has painted, with floating cards on or off, never after the page went', () => {
    for (const floatingCards of [true, false]) {
      const { deps, calls, frames, runFrames } = harness({ floatingCards, commandBarShortcut: 'Ctrl+Alt+Space' });
      startHomePage(deps);
      frames.shift()!();
      expect(calls).not.toContain('feedback');
      runFrames();
      expect(calls.filter((call) => call === 'feedback')).toHaveLength(1);
    }
    const { deps, calls, runFrames } = harness();
    startHomePage(deps)();
    runFrames();
    expect(calls).not.toContain('feedback');
  });

  test('floating cards switched off: no today window', async () => {
    const { deps, calls, runFrames } = harness({ floatingCards: false, commandBarShortcut: 'Ctrl+Alt+Space' });
    startHomePage(deps);
    runFrames();
    await Promise.resolve();
    expect(calls).not.toContain('open-today');
  });

  test('left before the frames came: no today window, and listeners that arrive late are stopped', async () => {
    const { deps, calls, handlers, runFrames } = harness();
    const stop = startHomePage(deps);
    stop();
    runFrames();
    await vi.waitFor(() => expect(calls).toContain('unregister:Ctrl+Alt+Space'));
    expect(calls).not.toContain('open-today');
    expect(handlers.size).toBe(0);
  });

  test('a failing today window or shortcut is logged, not thrown', async () => {
    const { deps, calls, runFrames } = harness();
    deps.openTodayWindow = () => Promise.reject(new Error('no shell'));
    deps.registerShortcut = () => Promise.reject(new Error('taken'));
    startHomePage(deps);
    runFrames();
    await vi.waitFor(() => expect(calls).toEqual(expect.arrayContaining(['log:today-window:error', 'log:shortcut-register:error'])));
  });
});

describe('the stored device settings', () => {
  test.each([
    ['nothing stored', null, { floatingCards: true, commandBarShortcut: 'Ctrl+Alt+Space' }],
    ['floating cards off', { app: { floatingCards: false } }, { floatingCards: false, commandBarShortcut: 'Ctrl+Alt+Space' }],
    ['a shortcut of its own', { app: { commandBarShortcut: ' Ctrl+Shift+K ' } }, { floatingCards: true, commandBarShortcut: 'Ctrl+Shift+K' }],
    ['an empty shortcut', { app: { commandBarShortcut: '' } }, { floatingCards: true, commandBarShortcut: 'Ctrl+Alt+Space' }],
    ['an odd record', { app: 'x' }, { floatingCards: true, commandBarShortcut: 'Ctrl+Alt+Space' }],
  ])('%s', (_name, stored, expected) => {
    expect(readHomeAppSettings(() => stored)).toEqual(expected);
  });
});
