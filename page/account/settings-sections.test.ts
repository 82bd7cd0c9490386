// The account sections of the settings view and the memory section, mounted with the service and
// the page bridge faked.
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { effectScope } from 'vue';
import { ApiError } from '../foundation/api-error';
import { useAuthStore } from '../foundation/auth-store';
import { setToken } from '../foundation/storage';
import { toast } from '../foundation/toast';
import MemorySection from '../assistant/MemorySection.vue';
import * as api from '../settings/settings-api';
import { useSettingsStore } from '../settings/settings-store';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import PhoneChangeDialog from './PhoneChangeDialog.vue';
import ProfileSection from './ProfileSection.vue';
import { BINDING_RETURN_GUARD_MS, BINDING_SUCCESS_CLOSE_MS, BINDING_TAKEN_TEXT, useWechatBinding } from './use-wechat-binding';

vi.mock('../settings/settings-api', () => ({
  updateProfile: vi.fn(),
  uploadAvatar: vi.fn(),
  sendPhoneChangeCode: vi.fn(async () => ({ cooldown_seconds: 60 })),
  verifyOldPhone: vi.fn(),
  changePhone: vi.fn(),
}));

const messages = () => toast.toasts.map((entry) => entry.message);

beforeEach(() => {
  localStorage.clear();
  setActivePinia(createPinia());
  setToken('token-1');
  useAuthStore().setUser({ id: 'user-0001', phone: '13812345678' });
  toast.clear();
  vi.clearAllMocks();
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__QUORVEL__;
});

describe('the profile section', () => {
  it('a 21-character nickname is refused and nothing is sent', async () => {
    const wrapper = mount(ProfileSection);
    await wrapper.find('button.settings-button').trigger('click');
    await wrapper.find('input[placeholder="请输入昵称"]').setValue('字'.repeat(21));
    await wrapper.findAll('button').find((button) => button.text() === '保存')!.trigger('click');
    await flushPromises();
    expect(wrapper.find('[role="alert"]').text()).toBe('昵称最多支持 20 个字符');
    expect(api.updateProfile).not.toHaveBeenCalled();
    expect(api.uploadAvatar).not.toHaveBeenCalled();
  });

  it('a chosen avatar is uploaded before the nickname is saved', async () => {
    const order: string[] = [];
    vi.mocked(api.uploadAvatar).mockImplementation(async () => (order.push('avatar'), { url: 'http://service/a.png' }));
    vi.mocked(api.updateProfile).mockImplementation(async (nickname) => (order.push('nickname'), { id: 'user-0001', nickname, avatar: 'http://service/a.png' }));
    URL.createObjectURL = vi.fn(() => 'blob:preview');
    URL.revokeObjectURL = vi.fn();
    const wrapper = mount(ProfileSection);
    await wrapper.find('button.settings-button').trigger('click');
    const input = wrapper.find('[data-testid="avatar-input"]');
    Object.defineProperty(input.element, 'files', { value: [new File([new Uint8Array(10)], 'me.webp', { type: 'image/webp' })] });
    await input.trigger('change');
    await wrapper.find('input[placeholder="请输入昵称"]').setValue('小周');
    await wrapper.findAll('button').find((button) => button.text() === '保存')!.trigger('click');
    await flushPromises();
    expect(order).toEqual(['avatar', 'nickname']);
    expect(useSettingsStore().record).toMatchObject({ nickname: '小周', avatarUrl: 'http://service/a.png' });
    expect(messages()).toContain('账号资料已保存');
  });
});

describe('the phone change dialog', () => {
  it('a change key that expired between the steps sends the user back to step 1', async () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    vi.mocked(api.verifyOldPhone).mockResolvedValue({ change_phone_key: 'key-1', expires_at: 1_700_000_000 + 60 });
    const wrapper = mount(PhoneChangeDialog, { props: { currentPhone: '13812345678' } });
    await wrapper.find('input[placeholder="请输入验证码"]').setValue('123456');
    await wrapper.findAll('button').find((button) => button.text() === '下一步')!.trigger('click');
    await flushPromises();
    expect(wrapper.find('input[placeholder="请输入新的手机号"]').exists()).toBe(true);

    vi.setSystemTime(1_700_000_000_000 + 61_000);
    await wrapper.find('input[placeholder="请输入新的手机号"]').setValue('13900001111');
    await wrapper.find('input[placeholder="请输入验证码"]').setValue('654321');
    await wrapper.findAll('button').find((button) => button.text() === '确认换绑')!.trigger('click');
    await flushPromises();
    expect(api.changePhone).not.toHaveBeenCalled();
    expect(wrapper.find('input[placeholder="请输入新的手机号"]').exists()).toBe(false);
    expect(wrapper.find('[role="alert"]').text()).toBe('原手机号验证已过期，请重新验证');
  });

  it('a key the service no longer knows also returns to step 1', async () => {
    vi.mocked(api.verifyOldPhone).mockResolvedValue({ change_phone_key: 'key-1', expires_at: Math.floor(Date.now() / 1000) + 600 });
    vi.mocked(api.changePhone).mockRejectedValue(new ApiError('CHANGE_PHONE_KEY_INVALID', 400, 400, 'CHANGE_PHONE_KEY_INVALID'));
    const wrapper = mount(PhoneChangeDialog, { props: { currentPhone: '13812345678' } });
    await wrapper.find('input[placeholder="请输入验证码"]').setValue('123456');
    await wrapper.findAll('button').find((button) => button.text() === '下一步')!.trigger('click');
    await flushPromises();
    await wrapper.find('input[placeholder="请输入新的手机号"]').setValue('13812345678');
    await wrapper.findAll('button').find((button) => button.text() === '确认换绑')!.trigger('click');
    expect(wrapper.find('[role="alert"]').text()).toBe('新手机号不能和当前手机号相同');
    await wrapper.find('input[placeholder="请输入新的手机号"]').setValue('13900001111');
    await wrapper.find('input[placeholder="请输入验证码"]').setValue('654321');
    await wrapper.findAll('button').find((button) => button.text() === '确认换绑')!.trigger('click');
    await flushPromises();
    expect(wrapper.find('input[placeholder="请输入新的手机号"]').exists()).toBe(false);
  });
});

describe('the WeChat binding', () => {
  function binding(pollAnswer: () => Promise<api.WechatBindingPoll>, authUrl = 'http://127.0.0.1:3000/api/v1/wechat/dev-bind/s') {
    const reloadBinding = vi.fn(async () => undefined);
    const scope = effectScope();
    const flow = scope.run(() =>
      useWechatBinding({
        createSession: async () => ({ auth_url: authUrl, state: 's', expires_at: Math.floor(Date.now() / 1000) + 300 }),
        pollSession: pollAnswer,
        reloadBinding,
        now: () => Date.now(),
      }),
    )!;
    return { flow, reloadBinding, scope };
  }

  it('10 seconds after the frame returned without a result the binding fails and the dialog closes', async () => {
    vi.useFakeTimers();
    const { flow, reloadBinding, scope } = binding(async () => ({ status: 'pending' }));
    await flow.start();
    flow.onFrameLoad();
    flow.onFrameLoad();
    expect(flow.statusText.value).toBe('微信授权已返回，正在确认绑定结果');
    expect(flow.countdownText.value).toBe('');
    await vi.advanceTimersByTimeAsync(BINDING_RETURN_GUARD_MS - 100);
    expect(flow.open.value).toBe(true);
    await vi.advanceTimersByTimeAsync(200);
    expect(flow.open.value).toBe(false);
    expect(messages()).toContain(BINDING_TAKEN_TEXT);
    expect(reloadBinding).toHaveBeenCalled();
    scope.stop();
  });

  it("WeChat's own QR page is framed for the dialog; its redirect back finds the binding done and the dialog closes", async () => {
    vi.useFakeTimers();
    let done = false;
    const qrPage = 'https://open.weixin.qq.com/connect/qrconnect?appid=wx1&state=s#wechat_redirect';
    const { flow, reloadBinding, scope } = binding(async () => (done ? { status: 'success' } : { status: 'pending' }), qrPage);
    await flow.start();
    const framed = new URL(flow.authUrl.value);
    expect([framed.origin, framed.searchParams.get('state'), framed.searchParams.get('self_redirect'), framed.searchParams.get('stylelite')]).toEqual([
      'https://open.weixin.qq.com',
      's',
      'true',
      '1',
    ]);
    flow.onFrameLoad();
    done = true; // WeChat sent the frame to the service's callback, which bound the account.
    flow.onFrameLoad();
    await flushPromises();
    expect(flow.statusText.value).toBe('微信绑定成功');
    expect(reloadBinding).toHaveBeenCalledWith(true);
    await vi.advanceTimersByTimeAsync(BINDING_SUCCESS_CLOSE_MS);
    expect(flow.open.value).toBe(false);
    expect(messages()).toEqual(['微信绑定成功']);
    scope.stop();
  });

  it.each([
    ['WECHAT_OAUTH_INVALID', '微信授权已取消', '微信授权失败，请重新扫码'],
    ['INACTIVE_USER', '账号已被禁用', '账号已被禁用'],
  ])('a failed poll with %s stays open with its text', async (code, detail, text) => {
    const { flow, scope } = binding(async () => ({ status: 'failed', error_code: code, error_msg: detail }));
    await flow.start();
    await flushPromises();
    expect(flow.open.value).toBe(true);
    expect(flow.statusText.value).toBe(text);
    scope.stop();
  });

  it.each(['WECHAT_ALREADY_BOUND', 'WECHAT_BOUND_TO_ANOTHER_USER'])('a failed poll with %s closes with a warning and reloads the binding', async (code) => {
    const { flow, reloadBinding, scope } = binding(async () => ({ status: 'failed', error_code: code }));
    await flow.start();
    await flushPromises();
    expect(flow.open.value).toBe(false);
    expect(reloadBinding).toHaveBeenCalled();
    expect(toast.toasts.at(-1)?.type).toBe('warning');
    scope.stop();
  });
});

describe('the memory and storage section', () => {
  it('clearing a cache of 12 files reports 12, though the native side keeps some', async () => {
    installFakeNativeBridge('main', (command) => {
      if (command === 'clear_settings_cache') return { path: '/cache', sizeBytes: 1024, fileCount: 2, logEntryCount: 0 };
      return null;
    });
    const settings = useSettingsStore();
    settings.setCache({ path: '/cache', sizeBytes: 3 * 1048576, fileCount: 12, logEntryCount: 40 });
    const wrapper = mount(MemorySection);
    expect(wrapper.text()).toContain('当前约 3.00MB，12 个文件');
    await wrapper.findAll('button').find((button) => button.text() === '清除缓存')!.trigger('click');
    expect(wrapper.text()).toContain('将清理约 3.00MB 本地操作日志与缓存文件。');
    await wrapper.findAll('.confirm-dialog button').find((button) => button.text() === '清除缓存')!.trigger('click');
    await flushPromises();
    expect(messages()).toContain('已清理 12 个缓存文件');
    expect(settings.record.cache.fileCount).toBe(2);
  });

  describe('更改位置 asks the chooser for a directory and moves the cache there', () => {
    const before = { path: '/old/QuorvelCache', sizeBytes: 2048, fileCount: 3, logEntryCount: 5 };
    const moved = { path: '/new/QuorvelCache', sizeBytes: 2048, fileCount: 3, logEntryCount: 5 };
    const cases: Array<[string, unknown, (() => never) | null, typeof before, string | null]> = [
      ['a chosen directory', '/new', null, moved, '缓存保存位置已更新'],
      ['a cancelled chooser', null, null, before, null],
      [
        'a directory the native side refuses',
        '/readonly',
        () => {
          throw new Error('Failed to create cache directory: permission denied');
        },
        before,
        'Failed to create cache directory: permission denied',
      ],
    ];
    it.each(cases)('%s', async (_name, chosen, refuse, expected, message) => {
      const fake = installFakeNativeBridge('main', (command) => {
        if (command === 'dialog:open') return chosen;
        if (command === 'set_settings_cache_path') return refuse ? refuse() : moved;
        return null;
      });
      const settings = useSettingsStore();
      settings.setCache({ ...before });
      const wrapper = mount(MemorySection);
      expect(wrapper.text()).toContain('/old/QuorvelCache');
      await wrapper.findAll('button').find((button) => button.text() === '更改位置')!.trigger('click');
      await flushPromises();
      expect(fake.calls).toContainEqual(['invoke', 'dialog:open', { title: '选择缓存保存位置', path: '/old/QuorvelCache' }]);
      const moves = fake.calls.filter(([, command]) => command === 'set_settings_cache_path');
      expect(moves).toEqual(chosen ? [['invoke', 'set_settings_cache_path', { path: chosen }]] : []);
      expect(settings.record.cache).toEqual(expected);
      expect(wrapper.text()).toContain(expected.path);
      expect(messages()).toEqual(message ? [message] : []);
    });

    it('outside the desktop application the button is off and no path is shown', () => {
      const wrapper = mount(MemorySection);
      const button = wrapper.findAll('button').find((entry) => entry.text() === '更改位置')!;
      expect(button.attributes('disabled')).toBeDefined();
      expect(wrapper.text()).toContain('仅桌面端可用');
    });
  });

  it('turning memory off turns both of its kinds off and is kept', async () => {
    const settings = useSettingsStore();
    const wrapper = mount(MemorySection);
    await wrapper.find('[role="switch"]').trigger('click');
    expect(settings.record.memory).toMatchObject({ enabled: false, taskPreference: false, conversationStyle: false });
    expect(JSON.parse(localStorage.getItem('quorvel.settings.profile.vue.v1')!).memory.taskPreference).toBe(false);
  });
});
