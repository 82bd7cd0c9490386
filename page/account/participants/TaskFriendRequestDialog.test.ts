import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../foundation/toast';
import type { CompletionMember } from '../friends/completion-members';
import { useFriendStore } from '../friends/friend-store';
import TaskFriendRequestDialog from './TaskFriendRequestDialog.vue';

const member = (extra: Partial<CompletionMember> = {}): CompletionMember => ({
  id: '22222222-2222-4222-8222-222222222222',
  name: '王芳',
  role: '任务参与人',
  avatar: '王',
  avatarIsImage: false,
  color: 'blue',
  done: false,
  canRemind: false,
  canAddFriend: true,
  friendRequestPending: false,
  friendRequestSending: false,
  reminderCount: 0,
  cooling: false,
  phone: '13900001111',
  ...extra,
});

let sent: unknown[];

beforeEach(() => {
  setActivePinia(createPinia());
  sent = [];
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      sent.push(JSON.parse(String(init.body)));
      return new Response(JSON.stringify({ code: 0, msg: 'ok', data: { id: 'r1', status: 'pending', requester: {}, recipient: { id: member().id } } }));
    }),
  );
  const store = useFriendStore();
  store.groups = [
    { id: 'g1', name: '同事', is_default: false },
    { id: 'g0', name: '我的好友', is_default: true },
  ];
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  toast.clear();
});

describe('TaskFriendRequestDialog', () => {
  it('sends the request with the member name as remark, the default group and a message naming the task', async () => {
    const success = vi.spyOn(toast, 'success');
    const wrapper = mount(TaskFriendRequestDialog, { props: { member: member(), taskTitle: '', store: useFriendStore() } });
    expect((wrapper.get('[data-field="member-message"]').element as HTMLTextAreaElement).value).toBe('想添加你为好友，方便后续同步「这个任务」的协作进度。');
    await wrapper.get('[data-action="member-send-request"]').trigger('click');
    await flushPromises();
    expect(sent).toEqual([
      { phone: '13900001111', message: '想添加你为好友，方便后续同步「这个任务」的协作进度。', remark: '王芳', group_id: 'g0' },
    ]);
    expect(success).toHaveBeenCalledWith('已向「王芳」发送好友申请');
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it('without a phone the request cannot be sent, and says why', () => {
    const wrapper = mount(TaskFriendRequestDialog, { props: { member: member({ phone: '' }), taskTitle: '季度复盘', store: useFriendStore() } });
    expect(wrapper.get('[data-action="member-send-request"]').attributes('disabled')).toBeDefined();
    expect(wrapper.text()).toContain('缺少手机号，无法发送好友申请');
    expect(wrapper.text()).toContain('任务参与人 · 缺少手机号');
  });

  it.each([
    ['already a friend', 'friends', '这个好友已经添加过了'],
    ['already asked', 'requests', '已经发送过好友申请，等待对方通过'],
  ] as const)('%s: closes without sending', async (_name, known, text) => {
    const store = useFriendStore();
    const target = member();
    if (known === 'friends') {
      store.friends = [{ user_id: target.id, nickname: '王芳', phone: '', avatar: '', remark: null, group_id: null, group_name: '', collaboration_todo_count: 0, completed_collaboration_todo_count: 0 }];
    } else {
      const person = { id: target.id, nickname: '王芳', phone: '', avatar: '' };
      store.outgoingRequests = [{ id: 'r0', requester: { ...person, id: 'me' }, recipient: person, status: 'pending', message: '', remark: null, group_id: null }];
    }
    const info = vi.spyOn(toast, 'info');
    const wrapper = mount(TaskFriendRequestDialog, { props: { member: target, taskTitle: '季度复盘', store } });
    await wrapper.get('[data-action="member-send-request"]').trigger('click');
    await flushPromises();
    expect(sent).toEqual([]);
    expect(info).toHaveBeenCalledWith(text);
    expect(wrapper.emitted('close')).toHaveLength(1);
  });
});
