import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../foundation/api-error';
import ActionLinkPreviewDialog from './ActionLinkPreviewDialog.vue';
import { confirmActionLink, resolveActionLink, type ActionLinkPreview } from './action-link-api';

vi.mock('./action-link-api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./action-link-api')>()),
  resolveActionLink: vi.fn(),
  confirmActionLink: vi.fn(),
}));

const resolve = vi.mocked(resolveActionLink);
const confirm = vi.mocked(confirmActionLink);

const friendLink = (canConfirm: boolean): ActionLinkPreview => ({
  kind: 'friend_request_accept',
  canConfirm,
  requester: { nickname: '陈一鸣', phone: '138****0001' },
  message: '',
  todo: { name: '', description: '' },
  owner: { nickname: '', phone: '' },
  friendGroups: [
    { id: 'g1', name: '我的好友' },
    { id: 'g2', name: '同事' },
  ],
});

const taskLink: ActionLinkPreview = {
  kind: 'todo_join',
  canConfirm: true,
  requester: { nickname: '', phone: '' },
  message: '',
  todo: { name: '季度复盘', description: '<b>整理数据</b>' },
  owner: { nickname: '', phone: '139****5678' },
  friendGroups: [],
};

beforeEach(() => {
  vi.useFakeTimers();
  resolve.mockReset();
  confirm.mockReset();
});
afterEach(() => vi.useRealTimers());

describe('ActionLinkPreviewDialog', () => {
  it('reads the link again every 5 seconds while it cannot be confirmed, and stops when closed', async () => {
    resolve.mockResolvedValue(friendLink(false));
    const wrapper = mount(ActionLinkPreviewDialog, { props: { token: 'abl_x' } });
    await flushPromises();
    expect(wrapper.text()).toContain('邀请暂不可确认，正在刷新状态…');
    expect(wrapper.get('[data-action="accept-link"]').attributes('disabled')).toBeDefined();
    await vi.advanceTimersByTimeAsync(5000);
    await vi.advanceTimersByTimeAsync(5000);
    expect(resolve).toHaveBeenCalledTimes(3);
    await wrapper.get('button.social-button').trigger('click');
    expect(wrapper.emitted('close')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(20000);
    expect(resolve).toHaveBeenCalledTimes(3);
  });

  it('stops reading once the link can be confirmed, then confirms a friend link with the chosen group and remark', async () => {
    resolve.mockResolvedValueOnce(friendLink(false)).mockResolvedValue(friendLink(true));
    confirm.mockResolvedValue(undefined);
    const wrapper = mount(ActionLinkPreviewDialog, { props: { token: 'abl_x' } });
    await flushPromises();
    await vi.advanceTimersByTimeAsync(5000);
    await vi.advanceTimersByTimeAsync(15000);
    expect(resolve).toHaveBeenCalledTimes(2);
    expect(wrapper.get('[data-field="link-headline"]').text()).toBe('陈一鸣');
    expect(wrapper.text()).toContain('邀请你成为 Quorvel 好友');
    await wrapper.get('[data-field="link-group"]').setValue('g2');
    await wrapper.get('[data-field="link-remark"]').setValue('  项目搭档 ');
    await wrapper.get('[data-action="accept-link"]').trigger('click');
    await flushPromises();
    expect(confirm).toHaveBeenCalledWith('abl_x', { recipientGroupId: 'g2', remark: '项目搭档' });
    expect(wrapper.emitted('confirmed')).toEqual([['friend_request_accept']]);
  });

  it('names the owner, not the task text, as the inviter of a task link, and shows the text as text', async () => {
    resolve.mockResolvedValue(taskLink);
    confirm.mockResolvedValue(undefined);
    const wrapper = mount(ActionLinkPreviewDialog, { props: { token: 'abl_t' } });
    await flushPromises();
    expect(wrapper.text()).toContain('任务创建者 邀请你加入协作');
    expect(wrapper.text()).toContain('创建者：139****5678');
    expect(wrapper.find('b').exists()).toBe(false);
    await wrapper.get('[data-action="accept-link"]').trigger('click');
    await flushPromises();
    expect(confirm).toHaveBeenCalledWith('abl_t', {});
  });

  it('an unknown link offers to load it again', async () => {
    resolve.mockRejectedValueOnce(new ApiError('NOT_FOUND: action link', 404, 404, 'NOT_FOUND: action link')).mockResolvedValue(taskLink);
    const wrapper = mount(ActionLinkPreviewDialog, { props: { token: 'abl_gone' } });
    await flushPromises();
    expect(wrapper.text()).toContain('邀请不存在或已失效');
    await wrapper.get('[data-action="reload-link"]').trigger('click');
    await flushPromises();
    expect(wrapper.get('[data-field="link-headline"]').text()).toBe('季度复盘');
  });
});
