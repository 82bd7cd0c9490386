import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../foundation/auth-store';
import { setToken } from '../../foundation/storage';
import { toast } from '../../foundation/toast';
import FriendsDrawer from './FriendsDrawer.vue';
import { useFriendStore } from './friend-store';

let requests: string[];

beforeEach(() => {
  setActivePinia(createPinia());
  localStorage.clear();
  requests = [];
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      requests.push(`${init.method ?? 'GET'} ${new URL(url).pathname.replace(/^.*\/api\/v1/, '')}`);
      return new Response(JSON.stringify({ code: 0, msg: 'ok', data: null }));
    }),
  );
  setToken('token');
  const auth = useAuthStore();
  auth.setToken('token');
  auth.setUser({ id: 'me' });
  const store = useFriendStore();
  store.groups = [
    { id: 'g0', name: '我的好友', is_default: true },
    { id: 'g1', name: '同事', is_default: false },
  ];
  store.friends = [
    {
      user_id: 'u1',
      nickname: '陈一鸣',
      phone: '13800000001',
      avatar: '',
      remark: '<b>老陈</b>',
      group_id: 'g1',
      group_name: '同事',
      collaboration_todo_count: 3,
      completed_collaboration_todo_count: 1,
    },
  ];
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  toast.clear();
});

describe('FriendsDrawer', () => {
  it('lists friends by group with their shared-task counts, names shown as text', () => {
    const wrapper = mount(FriendsDrawer, { attachTo: document.body });
    const row = wrapper.get('[data-friend="u1"]');
    expect(row.text()).toContain('<b>老陈</b>');
    expect(row.find('b').exists()).toBe(false);
    expect(row.get('.friend-row__tasks').attributes('aria-label')).toBe('2 个未完成，共 3 个合作任务');
    expect(wrapper.findAll('[data-group]').map((group) => group.attributes('data-group'))).toEqual(['我的好友', '同事']);
    wrapper.unmount();
  });

  it('refuses to delete the default group before asking the service', async () => {
    const warning = vi.spyOn(toast, 'warning');
    const wrapper = mount(FriendsDrawer, { attachTo: document.body });
    await wrapper.get('[data-group="我的好友"] [data-action="group-menu"]').trigger('click');
    const deleteItem = wrapper.findAll('.friends-menu button').find((button) => button.text() === '删除分组')!;
    await deleteItem.trigger('click');
    await flushPromises();
    expect(warning).toHaveBeenCalledWith('默认分组不能删除');
    expect(requests).toEqual([]);
    expect(wrapper.find('[data-action="confirm-delete"]').exists()).toBe(false);
    wrapper.unmount();
  });

  it('searching hides groups without a match and says when nothing matches', async () => {
    const wrapper = mount(FriendsDrawer, { attachTo: document.body });
    await wrapper.get('[data-field="friend-search"]').setValue('老陈');
    expect(wrapper.findAll('[data-group]').map((group) => group.attributes('data-group'))).toEqual(['同事']);
    await wrapper.get('[data-field="friend-search"]').setValue('没有这个人');
    expect(wrapper.text()).toContain('没有匹配的好友');
    wrapper.unmount();
  });
});
