import { mount } from '@vue/test-utils';
import { describe, expect, it } from 'vitest';
import WechatAuthDialog from './WechatAuthDialog.vue';

describe('WechatAuthDialog', () => {
  it.each([
    [{ status: 'loading' }, 'placeholder', ''],
    [{ status: 'waiting', authUrl: 'https://qr.example/x' }, 'frame', ''],
    [{ status: 'waiting', authUrl: 'https://qr.example/x', frameConfirmed: true }, 'success', '授权成功正在完成授权'],
    [{ status: 'scanned' }, 'success', '授权成功正在完成授权'],
    [{ status: 'success', successTitle: '绑定成功', successDescription: '已绑定' }, 'success', '绑定成功已绑定'],
    [{ status: 'expired' }, 'result', '二维码已过期请重新获取二维码'],
    [{ status: 'failed' }, 'result', '授权失败请重新发起微信授权'],
  ] as const)('%j shows the %s block', (props, block, text) => {
    const dialog = mount(WechatAuthDialog, { props: props as never });
    if (block === 'frame') {
      expect(dialog.get('iframe').attributes()).toMatchObject({ src: 'https://qr.example/x', width: '168', height: '168', scrolling: 'no' });
      return;
    }
    if (block === 'placeholder') {
      expect(dialog.findAll('[data-block="placeholder"] span')).toHaveLength(49);
      expect(dialog.get('[data-block="placeholder"]').text()).toBe('微');
      return;
    }
    expect(dialog.get(`[data-block="${block}"]`).text()).toBe(text);
  });

  it('the settings variant shows text, countdown, error and a footer retry; events reach the caller', async () => {
    const dialog = mount(WechatAuthDialog, {
      props: {
        variant: 'settings',
        status: 'failed',
        statusText: '请使用微信扫码绑定',
        countdownText: '有效期 01:00',
        showCountdown: true,
        error: '该微信已绑定其他账号',
        closeLabel: '关闭',
      },
    });
    expect(dialog.find('.wechat-dialog__status-title').exists()).toBe(false);
    expect(dialog.get('[data-countdown]').text()).toBe('有效期 01:00');
    expect(dialog.get('.wechat-dialog__error').text()).toBe('该微信已绑定其他账号');
    await dialog.get('.wechat-dialog__footer [data-action="retry"]').trigger('click');
    expect(dialog.get('[data-action="retry"]').text()).toBe('重新获取二维码');
    await dialog.get('[aria-label="关闭"]').trigger('click');
    await dialog.setProps({ status: 'waiting', authUrl: 'https://qr.example/x' });
    await dialog.get('iframe').trigger('load');
    expect(Object.keys(dialog.emitted())).toEqual(expect.arrayContaining(['retry', 'close', 'frameLoad']));
  });
});
