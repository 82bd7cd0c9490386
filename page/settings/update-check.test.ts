import { afterEach, describe, expect, it, vi } from 'vitest';
import { checkForUpdate, latestVersionText, MANUAL_UPDATE_EVENT, runManualUpdateCheck, type UpdateCheckDeps } from './update-check';
import type { AvailableUpdate } from './update/shell-updater';

function found(version: string): AvailableUpdate {
  return {
    version,
    currentVersion: '0.3.1',
    date: null,
    body: '- 新增日历',
    target: 'linux-x86_64',
    download: vi.fn(async () => {}),
    install: vi.fn(async () => {}),
    close: vi.fn(async () => {}),
  };
}

const deps = (check: () => Promise<AvailableUpdate | null>, native = true): UpdateCheckDeps => ({
  isNative: () => native,
  updater: { check },
  appVersion: async () => '0.3.1',
});

describe('the settings update check', () => {
  const announced: unknown[] = [];
  const listener = (event: Event) => announced.push((event as CustomEvent).detail);
  window.addEventListener(MANUAL_UPDATE_EVENT, listener);
  afterEach(() => announced.splice(0));

  it.each([
    ['outside the shell', deps(async () => null, false), { toast: { type: 'info', message: '当前预览环境无法检查更新' } }, 0],
    [
      'no update',
      deps(async () => null),
      { currentVersion: 'v0.3.1', latestVersion: 'v0.3.1', toast: { type: 'success', message: '当前已是最新版本' } },
      0,
    ],
    ['an update', deps(async () => found('0.3.2')), { currentVersion: 'v0.3.1', latestVersion: 'v0.3.2' }, 1],
    [
      'a failed check',
      deps(async () => Promise.reject(new Error('offline'))),
      { toast: { type: 'error', message: '检查更新失败', duration: 3600 } },
      0,
    ],
  ])('%s', async (_name, checkDeps, result, announcements) => {
    expect(await runManualUpdateCheck(checkDeps)).toEqual(result);
    expect(announced).toHaveLength(announcements);
  });

  it('announces the update as a manual one with its notes', async () => {
    await runManualUpdateCheck(deps(async () => found('v0.3.2')));
    expect(announced[0]).toMatchObject({ reason: 'manual', version: 'v0.3.2', currentVersion: '0.3.1', notes: '- 新增日历' });
  });

  it.each([
    ['an update', deps(async () => found('0.3.2')), 'v0.3.2'],
    ['no update', deps(async () => null), 'v0.3.1'],
    ['a failure', deps(async () => Promise.reject(new Error('offline'))), '检查失败'],
  ])('the latest version after %s', async (_name, checkDeps, text) => {
    expect(await latestVersionText(checkDeps)).toBe(text);
  });

  it('does not ask the updater outside the shell', async () => {
    const check = vi.fn(async () => null);
    expect(await checkForUpdate(deps(check, false))).toEqual({ status: 'preview' });
    expect(check).not.toHaveBeenCalled();
  });
});
