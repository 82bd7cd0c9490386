import { mount } from '@vue/test-utils';
import { describe, expect, it } from 'vitest';
import type { Friend } from '../friends/friend-records';
import { boardCandidates } from '../friends/participant-candidates';
import TaskParticipantPopover from './TaskParticipantPopover.vue';

const friend = (id: string, nickname: string, phone: string): Friend => ({
  user_id: id,
  nickname,
  phone,
  avatar: '',
  remark: null,
  group_id: null,
  group_name: '我的好友',
  collaboration_todo_count: 0,
  completed_collaboration_todo_count: 0,
});

const placement = { left: 10, top: 10, maxHeight: 420, side: 'below' as const };

describe('TaskParticipantPopover', () => {
  it('two friends named alike stay two, and adding the second hands on its id', async () => {
    const candidates = boardCandidates({
      selected: [],
      friends: [friend('id-1', '王芳', '13900001111'), friend('id-2', '王芳', '13900002222')],
      groupNameById: {},
      summaries: {},
    });
    const wrapper = mount(TaskParticipantPopover, { props: { candidates, selected: [], placement, width: 312 } });
    const rows = wrapper.findAll('[data-candidate]');
    expect(rows.map((row) => row.text())).toEqual([expect.stringContaining('尾号1111'), expect.stringContaining('尾号2222')]);
    await rows[1]!.get('button').trigger('click');
    expect(wrapper.emitted('change')).toEqual([[[{ name: '王芳', userId: 'id-2' }]]]);
  });

  it('searching narrows the friends and says when nothing matches', async () => {
    const candidates = boardCandidates({ selected: [], friends: [friend('id-1', '陈一鸣', '1')], groupNameById: {}, summaries: {} });
    const wrapper = mount(TaskParticipantPopover, { props: { candidates, selected: [{ name: '陈一鸣', userId: 'id-1' }], placement, width: 312 } });
    expect(wrapper.text()).toContain('暂无可添加好友');
    await wrapper.get('[data-field="participant-search"]').setValue('张');
    expect(wrapper.text()).toContain('可添加好友 · 搜索结果');
    expect(wrapper.text()).toContain('没有匹配的好友');
    await wrapper.get('[data-participant-selected] button').trigger('click');
    expect(wrapper.emitted('change')).toEqual([[[]]]);
  });
});
