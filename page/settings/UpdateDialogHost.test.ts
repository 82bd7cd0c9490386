import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import UpdateDialogHost from './UpdateDialogHost.vue';
import type { DownloadEvent } from './update/download-progress';
import type { AvailableUpdate } from './update/shell-updater';
import type { UpdateFlowDeps } from './update/update-flow';
import { readUpdateLogMarker, writeUpdateLogMarker } from './update/update-log-marker';

function pausedUpdate(version: string) {
  let finish = () => {};
  const update: AvailableUpdate = {
    version,
    currentVersion: '0.3.1',
    date: null,
    body: '- 新增日历视图\n- 修复提醒重复',
    target: 'linux-x86_64',
    download: vi.fn(async (onEvent: (event: DownloadEvent) => void) => {
      onEvent({ event: 'Started', contentLength: 400 });
      onEvent({ event: 'Progress', chunkLength: 100 });
      await new Promise<void>((resolve) => (finish = resolve));
      onEvent({ event: 'Finished' });
    }),
    install: vi.fn(async () => {}),
    close: vi.fn(async () => {}),
  };
  return { update, finish: () => finish() };
}

function mountHost(deps: Partial<UpdateFlowDeps> = {}) {
  installFakeNativeBridge('main');
  const native = new Map<string, (payload: unknown) => void>();
  const host = mount(UpdateDialogHost, {
    attachTo: document.body,
    props: {
      deps: {
        updater: { check: async () => null },
        autoUpdateEnabled: async () => true,
        takePendingAutoUpdate: async () => null,
        listenNative: async (event, handler) => {
          native.set(event, handler);
          return () => native.delete(event);
        },
        appVersion: async () => '0.3.1',
        restart: async () => {},
        toast: { success: () => {}, info: () => {}, error: () => {} },
        sleep: async () => {},
        ...deps,
      },
    },
  });
  return { host, native };
}

const dialogTexts = (host: ReturnType<typeof mount>) => host.find('[role="dialog"]').text();

// The dialogs load on first use.
async function dialogShown(host: ReturnType<typeof mount>): Promise<void> {
  await vi.waitFor(() => expect(host.find('[role="dialog"]').exists()).toBe(true), { timeout: 5000 });
}

afterEach(() => {
  delete window.__QUORVEL__;
  document.body.innerHTML = '';
  window.localStorage.clear();
});

describe('UpdateDialogHost', () => {
  it('offers a manual update with its items, shows the progress, and holds while updating', async () => {
    const { update, finish } = pausedUpdate('0.3.2');
    const { host } = mountHost({ updater: { check: async () => update } });
    await flushPromises();
    window.dispatchEvent(
      new CustomEvent('quorvel:manual-update-available', { detail: { reason: 'manual', version: '0.3.2', body: update.body } }),
    );
    await dialogShown(host);
    const text = dialogTexts(host);
    expect(text).toContain('发现新版本');
    expect(text).toContain('已检测到可用更新，是否立即更新？');
    expect(host.findAll('ol li').map((item) => item.text())).toEqual(['新增日历视图', '修复提醒重复']);
    expect(text).toContain('最新版本：v0.3.2');

    await host.find('.confirm-dialog__confirm').trigger('click');
    await flushPromises();
    expect(host.find('[role="status"]').text()).toBe('正在下载更新 25%');
    expect(host.find('[role="progressbar"]').attributes('aria-valuenow')).toBe('25');
    await host.find('.confirm-backdrop').trigger('click');
    await host.find('.confirm-dialog__cancel').trigger('click');
    await flushPromises();
    expect(host.find('[role="dialog"]').exists()).toBe(true);

    finish();
    await flushPromises();
    expect(update.install).toHaveBeenCalledTimes(1);
    expect(host.find('[role="dialog"]').exists()).toBe(false);
    host.unmount();
  });

  it('shows the restart prompt after a background download; "稍后重启" releases it', async () => {
    const { update, finish } = pausedUpdate('0.3.2');
    const { host, native } = mountHost({ updater: { check: async () => update } });
    await flushPromises();
    native.get('quorvel:update-available')!({ reason: 'startup', version: '0.3.2' });
    await flushPromises();
    expect(host.find('[role="dialog"]').exists()).toBe(false);
    finish();
    await flushPromises();
    const text = dialogTexts(host);
    expect(text).toContain('重启以完成更新');
    expect(text).toContain('本次更新已下载完成，立即重启后将完成安装并启用最新版本，继续保持更稳定的使用体验。');
    await host.find('.confirm-dialog__cancel').trigger('click');
    await flushPromises();
    expect(host.find('[role="dialog"]').exists()).toBe(false);
    expect(update.close).toHaveBeenCalledTimes(1);
    host.unmount();
  });

  it('shows the update log of the running version once, as text', async () => {
    writeUpdateLogMarker('0.3.1', 'Quorvel v0.3.1\n1、新增日历视图\n2、<b>修复</b>提醒', 1);
    const { host } = mountHost();
    await dialogShown(host);
    const dialog = host.find('[role="dialog"]');
    expect(dialog.attributes('aria-label')).toBe('v0.3.1 更新日志');
    expect(dialog.text()).toContain('本次更新已完成');
    expect(dialog.text()).toContain('本次更新包含以下内容。');
    const items = host.find('[aria-label="本次更新内容"]');
    expect(items.findAll('li').map((item) => item.text())).toEqual(['新增日历视图', '<b>修复</b>提醒']);
    expect(items.find('b').exists()).toBe(false);

    await host.find('.update-log-backdrop').trigger('click');
    expect(host.find('[role="dialog"]').exists()).toBe(false);
    expect(readUpdateLogMarker()?.shown).toBe(true);
    host.unmount();
  });

  it.each([
    ['outside the shell', null],
    ['in the today window', 'today-floating'],
  ])('does nothing %s', async (_name, label) => {
    const listenNative = vi.fn(async () => () => {});
    if (label) installFakeNativeBridge(label);
    const host = mount(UpdateDialogHost, { props: { deps: { listenNative } } });
    await flushPromises();
    expect(listenNative).not.toHaveBeenCalled();
    host.unmount();
  });

  it('leaving removes the native listener', async () => {
    const { host, native } = mountHost();
    await flushPromises();
    expect(native.has('quorvel:update-available')).toBe(true);
    host.unmount();
    expect(native.has('quorvel:update-available')).toBe(false);
  });
});
