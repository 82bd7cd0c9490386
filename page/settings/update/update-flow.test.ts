import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DownloadEvent } from './download-progress';
import type { AvailableUpdate } from './shell-updater';
import { initialUpdateFlowState, UpdateFlow, type UpdateFlowDeps, type UpdateFlowState } from './update-flow';
import { readUpdateLogMarker, writeUpdateLogMarker } from './update-log-marker';

interface FakeUpdate extends AvailableUpdate {
  finishDownload(): void;
}

/** A release whose download reports 50 % and then waits for the test unless `immediate`. */
function fakeUpdate(version: string, options: { immediate?: boolean; installError?: Error } = {}): FakeUpdate {
  let finish = () => {};
  const update: FakeUpdate = {
    version,
    currentVersion: '0.3.1',
    date: null,
    body: '- 修复提醒',
    target: 'linux-x86_64',
    download: vi.fn(async (onEvent: (event: DownloadEvent) => void) => {
      onEvent({ event: 'Started', contentLength: 200 });
      onEvent({ event: 'Progress', chunkLength: 100 });
      if (!options.immediate) await new Promise<void>((resolve) => (finish = resolve));
      onEvent({ event: 'Finished' });
    }),
    install: vi.fn(async () => {
      if (options.installError) throw options.installError;
    }),
    close: vi.fn(async () => {}),
    finishDownload: () => finish(),
  };
  return update;
}

function setup(overrides: Partial<UpdateFlowDeps> = {}, releases: Array<AvailableUpdate | null> = []) {
  const state: UpdateFlowState = initialUpdateFlowState();
  const nativeHandlers = new Map<string, (payload: unknown) => void>();
  const unlisten = vi.fn();
  const events = new EventTarget();
  const toasts: Array<[string, string, number | undefined]> = [];
  const logs: string[] = [];
  const check = vi.fn(async () => (releases.length > 0 ? releases.shift()! : null));
  const deps: UpdateFlowDeps = {
    updater: { check },
    autoUpdateEnabled: async () => true,
    takePendingAutoUpdate: async () => null,
    listenNative: async (event, handler) => {
      nativeHandlers.set(event, handler);
      return unlisten;
    },
    appVersion: async () => '0.3.1',
    restart: vi.fn(async () => {}),
    toast: {
      success: (message, duration) => toasts.push(['success', message, duration]),
      info: (message, duration) => toasts.push(['info', message, duration]),
      error: (message, duration) => toasts.push(['error', message, duration]),
    },
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: () => 1700000000000,
    events,
    logError: (message) => logs.push(message),
    ...overrides,
  };
  const flow = new UpdateFlow(state, deps);
  const announce = (version: string) => nativeHandlers.get('quorvel:update-available')!({ reason: 'interval', currentVersion: '0.3.1', version, date: null, body: '修复提醒', target: 'linux-x86_64' });
  return { state, flow, deps, check, events, toasts, logs, unlisten, announce };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  window.localStorage.clear();
});

describe('background download', () => {
  it.each([
    ['the switch is off', async () => false, 0],
    ['the switch is on', async () => true, 1],
    ['the switch cannot be read', async () => Promise.reject(new Error('poisoned lock: another task failed inside')), 1],
  ])('when %s', async (_name, autoUpdateEnabled, checks) => {
    const { flow, check, state, announce } = setup({ autoUpdateEnabled }, [fakeUpdate('0.3.2', { immediate: true })]);
    await flow.start();
    announce('0.3.2');
    await settle();
    expect(check).toHaveBeenCalledTimes(checks);
    expect(state.restartPrompt?.version ?? null).toBe(checks ? '0.3.2' : null);
  });

  it('downloads with progress, writes the marker and prompts once per version', async () => {
    const update = fakeUpdate('0.3.2');
    const { flow, state, check, announce } = setup({}, [update]);
    await flow.start();
    announce('v0.3.2');
    await settle();
    expect(state.backgroundVersion).toBe('0.3.2');
    expect(state.statusText).toBe('正在下载更新 50%');
    expect(state.progressPercent).toBe(50);

    announce('0.3.2');
    await settle();
    expect(check).toHaveBeenCalledTimes(1);

    update.finishDownload();
    await settle();
    expect(state.restartPrompt).toMatchObject({ reason: 'interval', version: '0.3.2', notes: '- 修复提醒' });
    expect(state.statusText).toBe('');
    expect(state.backgroundVersion).toBeNull();
    expect(readUpdateLogMarker()).toEqual({ version: '0.3.2', notes: '- 修复提醒', installedAt: 1700000000000, shown: false });

    announce('0.3.2');
    await settle();
    expect(check).toHaveBeenCalledTimes(1);
  });

  it('prompts again for a version whose prompt was dismissed, and releases the dismissed download', async () => {
    const first = fakeUpdate('0.3.2', { immediate: true });
    const { flow, state, announce } = setup({}, [first, fakeUpdate('0.3.2', { immediate: true })]);
    await flow.start();
    announce('0.3.2');
    await settle();
    flow.cancelRestart();
    expect(state.restartPrompt).toBeNull();
    expect(first.close).toHaveBeenCalledTimes(1);

    announce('0.3.2');
    await settle();
    expect(state.restartPrompt?.version).toBe('0.3.2');
  });

  it('takes the update the native check found before the page listened', async () => {
    const { flow, state } = setup({ takePendingAutoUpdate: async () => ({ reason: 'startup', version: '0.3.2' }) }, [
      fakeUpdate('0.3.2', { immediate: true }),
    ]);
    await flow.start();
    await settle();
    expect(state.restartPrompt).toMatchObject({ reason: 'startup', version: '0.3.2' });
  });

  it('empties the pending slot when the native announcement arrives while listening', async () => {
    const take = vi.fn(async () => null);
    const { flow, state, announce } = setup({ takePendingAutoUpdate: take }, [fakeUpdate('0.3.2', { immediate: true })]);
    await flow.start();
    expect(take).toHaveBeenCalledTimes(1);
    announce('0.3.2');
    await settle();
    expect(take).toHaveBeenCalledTimes(2);
    expect(state.restartPrompt?.version).toBe('0.3.2');
  });

  it('only logs a failed download, and prompts nothing', async () => {
    const update = fakeUpdate('0.3.2', { immediate: true });
    update.download = vi.fn(async () => Promise.reject(new Error('signature verification failed')));
    const { flow, state, toasts, logs, announce } = setup({}, [update]);
    await flow.start();
    announce('0.3.2');
    await settle();
    expect(logs).toEqual(['[auto-update] background install failed']);
    expect(toasts).toEqual([]);
    expect(state.restartPrompt).toBeNull();
    expect(readUpdateLogMarker()).toBeNull();
  });
});

describe('restart prompt', () => {
  async function prompted(update: AvailableUpdate, overrides: Partial<UpdateFlowDeps> = {}) {
    const context = setup(overrides, [update]);
    await context.flow.start();
    context.announce('0.3.2');
    await settle();
    return context;
  }

  it('installs the downloaded update, then restarts after 600 ms', async () => {
    const update = fakeUpdate('0.3.2', { immediate: true });
    const { flow, state, deps, toasts } = await prompted(update);
    const done = flow.confirmRestart();
    await settle();
    expect(update.install).toHaveBeenCalledTimes(1);
    expect(toasts.map(([, message]) => message)).toEqual(['正在启动更新安装', '更新已安装，正在重启']);
    await vi.advanceTimersByTimeAsync(599);
    expect(deps.restart).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(deps.restart).toHaveBeenCalledTimes(1);
    expect(state.restartPrompt).toBeNull();
  });

  it('keeps the prompt usable after a failed install and never restarts into the old program', async () => {
    const update = fakeUpdate('0.3.2', { immediate: true, installError: new Error('disk full') });
    const { flow, state, deps, toasts } = await prompted(update);
    await flow.confirmRestart();
    expect(toasts.at(-1)).toEqual(['error', '更新安装失败', 3600]);
    expect(state.installing).toBe(false);
    expect(state.restartPrompt?.version).toBe('0.3.2');
    expect(deps.restart).not.toHaveBeenCalled();

    vi.mocked(update.install).mockResolvedValueOnce(undefined);
    const retry = flow.confirmRestart();
    await vi.advanceTimersByTimeAsync(600);
    await retry;
    expect(deps.restart).toHaveBeenCalledTimes(1);
  });

  it('cannot be dismissed while installing', async () => {
    const update = fakeUpdate('0.3.2', { immediate: true });
    let finishInstall = () => {};
    update.install = vi.fn(() => new Promise<void>((resolve) => (finishInstall = resolve)));
    const { flow, state } = await prompted(update);
    void flow.confirmRestart();
    await settle();
    expect(state.installing).toBe(true);
    flow.cancelRestart();
    expect(state.restartPrompt).not.toBeNull();
    expect(update.close).not.toHaveBeenCalled();
    finishInstall();
    await vi.runAllTimersAsync();
  });
});

describe('manual update', () => {
  const manual = { reason: 'manual', currentVersion: '0.3.1', version: '0.3.2', date: null, body: '性能优化', notes: null, target: null };

  it('opens from the page event and closes with "当前已是最新版本" when the re-check finds nothing', async () => {
    const { flow, state, events, toasts } = setup({}, [null]);
    await flow.start();
    events.dispatchEvent(new CustomEvent('quorvel:manual-update-available', { detail: manual }));
    expect(state.manualUpdate?.version).toBe('0.3.2');
    await flow.confirmManualUpdate();
    expect(state.manualUpdate).toBeNull();
    expect(toasts).toEqual([['success', '当前已是最新版本', undefined]]);
  });

  it('downloads, installs and restarts; cancel does nothing meanwhile', async () => {
    const update = fakeUpdate('0.3.2');
    const { flow, state, deps, toasts } = setup({}, [update]);
    flow.announceManual(manual);
    const done = flow.confirmManualUpdate();
    await settle();
    expect(state.updating).toBe(true);
    expect(state.statusText).toBe('正在下载更新 50%');
    flow.cancelManualUpdate();
    expect(state.manualUpdate).not.toBeNull();

    update.finishDownload();
    await settle();
    expect(readUpdateLogMarker()?.version).toBe('0.3.2');
    expect(update.install).toHaveBeenCalledTimes(1);
    expect(state.manualUpdate).toBeNull();
    expect(toasts.map(([, message]) => message)).toEqual(['更新已下载，正在启动安装', '更新已安装，正在重启']);
    await vi.advanceTimersByTimeAsync(600);
    await done;
    expect(deps.restart).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['its message', new Error('signature verification failed: the package does not match its signature'), 'signature verification failed: the package does not match its signature'],
    ['"更新失败" without one', new Error(''), '更新失败'],
  ])('a failed update shows %s for 3.6 s and installs nothing', async (_name, error, message) => {
    const update = fakeUpdate('0.3.2', { immediate: true });
    update.download = vi.fn(async () => Promise.reject(error));
    const { flow, state, deps, toasts } = setup({}, [update]);
    flow.announceManual(manual);
    await flow.confirmManualUpdate();
    expect(toasts).toEqual([['error', message, 3600]]);
    expect(update.install).not.toHaveBeenCalled();
    expect(deps.restart).not.toHaveBeenCalled();
    expect(state.updating).toBe(false);
    expect(state.manualUpdate).not.toBeNull();
  });
});

describe('update log and leaving', () => {
  it.each([
    ['the running version', '0.3.1', true],
    ['another version', '0.3.2', false],
  ])('a marker for %s', async (_name, markerVersion, opens) => {
    writeUpdateLogMarker(markerVersion, '修复提醒', 1);
    const first = setup();
    await first.flow.start();
    expect(first.state.updateLog !== null).toBe(opens);
    first.flow.closeUpdateLog();

    const next = setup();
    await next.flow.start();
    expect(next.state.updateLog).toBeNull();
    expect(readUpdateLogMarker()?.shown).toBe(opens);
  });

  it('leaving removes the listeners and releases the download', async () => {
    const update = fakeUpdate('0.3.2', { immediate: true });
    const { flow, state, events, unlisten, announce } = setup({}, [update]);
    await flow.start();
    announce('0.3.2');
    await settle();
    flow.stop();
    expect(unlisten).toHaveBeenCalledTimes(1);
    expect(update.close).toHaveBeenCalledTimes(1);
    events.dispatchEvent(new CustomEvent('quorvel:manual-update-available', { detail: { version: '0.3.3' } }));
    expect(state.manualUpdate).toBeNull();
  });

  it('logs a listener it could not get and still takes the pending update', async () => {
    const take = vi.fn(async () => null);
    const { flow, logs } = setup({ listenNative: async () => Promise.reject(new Error('no shell')), takePendingAutoUpdate: take });
    await flow.start();
    expect(logs).toEqual(['[auto-update] update listener unavailable']);
    expect(take).toHaveBeenCalledTimes(1);
  });
});
