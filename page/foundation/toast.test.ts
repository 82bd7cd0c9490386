import { mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import ConfirmDialog from './ConfirmDialog.vue';
import GlobalToastHost from './GlobalToastHost.vue';
import { toast } from './toast';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  toast.clear();
  vi.useRealTimers();
});

describe('toast service', () => {
  it.each([
    [() => toast.show('error', '登录失败', 3200), 'error', '登录失败'],
    [() => toast.show('已最小化到后台'), 'info', '已最小化到后台'],
    [() => toast.show('已保存', { type: 'success' }), 'success', '已保存'],
    [() => toast.show('loud', 'x'), 'info', 'x'],
  ])('%#: shows type %s', (show, type, message) => {
    show();
    expect(toast.toasts.at(-1)).toMatchObject({ type, message, leaving: false });
  });

  it('returns increasing ids and fades out after the duration', () => {
    const first = toast.show('a');
    const second = toast.show('warning', 'b', 1000);
    expect(second).toBeGreaterThan(first);
    vi.advanceTimersByTime(1000);
    expect(toast.toasts.find((item) => item.id === second)?.leaving).toBe(true);
    vi.advanceTimersByTime(180);
    expect(toast.toasts.map((item) => item.id)).toEqual([first]);
    vi.advanceTimersByTime(2400 - 1180);
    expect(toast.toasts[0]?.leaving).toBe(true);
    vi.advanceTimersByTime(180);
    expect(toast.toasts).toHaveLength(0);
  });

  it('clear removes every toast and its timers', () => {
    toast.show('a');
    toast.show('b');
    toast.clear();
    expect(toast.toasts).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('GlobalToastHost', () => {
  it('shows each toast with its type in a polite live region', async () => {
    const host = mount(GlobalToastHost);
    toast.show('success', '验证码已发送');
    await nextTick();
    expect(host.get('.toast-host').attributes('aria-live')).toBe('polite');
    const item = host.get('[data-toast-type="success"]');
    expect(item.text()).toBe('验证码已发送');
    expect(item.find('svg').exists()).toBe(true);
  });
});

describe('ConfirmDialog', () => {
  it('splits the body into paragraphs and uses the default texts', () => {
    const dialog = mount(ConfirmDialog, { props: { title: '删除任务', body: '第一段\n\n  \n第二段' } });
    expect(dialog.findAll('.confirm-dialog__body p').map((paragraph) => paragraph.text())).toEqual(['第一段', '第二段']);
    expect(dialog.get('.confirm-dialog__eyebrow').text()).toBe('Confirm');
    expect(dialog.get('.confirm-dialog__confirm').text()).toBe('确认');
    expect(dialog.get('.confirm-dialog__cancel').text()).toBe('取消');
    expect(dialog.get('.confirm-dialog__close').attributes('aria-label')).toBe('关闭');
  });

  it('lets supplied content replace the paragraphs', () => {
    const dialog = mount(ConfirmDialog, { props: { title: 't', body: 'ignored' }, slots: { default: '<em>自定义</em>' } });
    expect(dialog.get('.confirm-dialog__body').html()).toContain('<em>自定义</em>');
    expect(dialog.find('.confirm-dialog__body p').exists()).toBe(false);
  });

  it.each([
    [{}, 1],
    [{ closeOnBackdrop: false }, 0],
    [{ loading: true }, 0],
  ])('a backdrop click with %j cancels %i times', async (props, cancels) => {
    const dialog = mount(ConfirmDialog, { props: { title: 't', ...props } });
    await dialog.get('.confirm-backdrop').trigger('click');
    await dialog.get('.confirm-dialog').trigger('click');
    expect(dialog.emitted('cancel') ?? []).toHaveLength(cancels);
  });

  it('disables every button and reads "处理中..." while loading', () => {
    const dialog = mount(ConfirmDialog, { props: { title: 't', loading: true, confirmText: '删除', danger: true } });
    expect(dialog.findAll('button').every((button) => button.attributes('disabled') !== undefined)).toBe(true);
    expect(dialog.get('.confirm-dialog__confirm').text()).toBe('处理中...');
  });

  it('emits confirm and cancel from its buttons', async () => {
    const dialog = mount(ConfirmDialog, { props: { title: 't' } });
    await dialog.get('.confirm-dialog__confirm').trigger('click');
    await dialog.get('.confirm-dialog__cancel').trigger('click');
    await dialog.get('.confirm-dialog__close').trigger('click');
    expect(dialog.emitted('confirm')).toHaveLength(1);
    expect(dialog.emitted('cancel')).toHaveLength(2);
  });
});
