import { describe, expect, it } from 'vitest';
import { friendRequestRefusal, groupNameRefusal, phoneInputDigits } from './friend-forms';
import type { Friend, FriendRequest, UserSearchResult } from './friend-records';
import { friendRow, friendSections, groupNames, requestRow, requestStateText } from './friend-rows';

const friend = (extra: Partial<Friend>): Friend => ({
  user_id: 'u1',
  nickname: '陈一鸣',
  phone: '13800000001',
  avatar: '',
  remark: null,
  group_id: 'g1',
  group_name: '同事',
  collaboration_todo_count: 0,
  completed_collaboration_todo_count: 0,
  ...extra,
});

describe('friend rows', () => {
  it.each([
    ['counts as given', 5, 2, { total: 5, undone: 3 }],
    ['more done than shared clamps to none undone', 2, 7, { total: 2, undone: 0 }],
    ['negative counts read as none', -3, -1, { total: 0, undone: 0 }],
  ])('%s', (_name, total, completed, expected) => {
    const row = friendRow(friend({ collaboration_todo_count: total, completed_collaboration_todo_count: completed }), {});
    expect({ total: row.total, undone: row.undone }).toEqual(expected);
  });

  it.each([
    ['its group by id', friend({}), { g1: '工作' }, '工作', '陈一鸣'],
    ['the group name it carries', friend({ group_id: 'gone' }), {}, '同事', '陈一鸣'],
    ['the default group', friend({ group_id: null, group_name: '' }), {}, '我的好友', '陈一鸣'],
    ['phone when no nickname', friend({ nickname: ' ' }), {}, '同事', '13800000001'],
  ])('names %s', (_name, source, groups, group, name) => {
    expect(friendRow(source, groups)).toMatchObject({ group, name });
  });

  const request = (status: FriendRequest['status']): FriendRequest => ({
    id: 'r1',
    requester: { id: 'a', nickname: '甲', phone: '1', avatar: '' },
    recipient: { id: 'b', nickname: '', phone: '13900000000', avatar: '' },
    status,
    message: '',
    remark: null,
    group_id: null,
  });

  it.each([
    ['pending', 'incoming', 'pending', '待处理'],
    ['accepted', 'incoming', 'accepted', '已通过'],
    ['rejected', 'incoming', 'ignored', '已忽略'],
    ['canceled', 'incoming', 'handled', '已处理'],
    ['pending', 'outgoing', 'pending', '已发送'],
    ['accepted', 'outgoing', 'accepted', '已通过'],
    ['rejected', 'outgoing', 'ignored', '已拒绝'],
    ['canceled', 'outgoing', 'handled', '已取消'],
  ] as const)('a %s %s request reads %s, %s', (status, type, rowStatus, text) => {
    const row = requestRow(request(status), type, []);
    expect(row.status).toBe(rowStatus);
    expect(requestStateText(row)).toBe(text);
    expect(row.name).toBe(type === 'incoming' ? '甲' : '13900000000');
    expect(row.group).toBe('我的好友');
  });

  it('group names come from the service, then the friends, each once, and a search hides empty groups', () => {
    const rows = [friendRow(friend({ group_id: null, group_name: '家人' }), {}), friendRow(friend({ user_id: 'u2', nickname: 'Amy', group_id: 'g1' }), { g1: '同事' })];
    const names = groupNames([{ id: 'g1', name: '同事', is_default: false }], rows);
    expect(names).toEqual(['同事', '家人']);
    expect(groupNames([], [])).toEqual(['我的好友']);
    expect(friendSections(names, rows, 'amy').map((section) => [section.name, section.rows.length])).toEqual([['同事', 1]]);
    expect(friendSections(names, rows, '').map((section) => section.rows.length)).toEqual([1, 1]);
  });
});

describe('typed phone numbers', () => {
  it.each([
    ['digits kept', '13912345678', '13912345678'],
    ['blanks and dashes dropped', '139-1234 5678', '13912345678'],
    ['at most 11 digits', '139123456789999', '13912345678'],
    ['a pasted +86 country code is dropped', '+86 139 1234 5678', '13912345678'],
    ['a pasted 0086 country code is dropped', '0086 13912345678', '13912345678'],
    ['86 glued to the number', '8613912345678', '13912345678'],
    ['a number that itself starts with 86 is not cut while typed', '86139', '86139'],
  ])('%s', (_name, typed, digits) => {
    expect(phoneInputDigits(typed)).toBe(digits);
  });
});

describe('sending a friend request', () => {
  const found = (status: UserSearchResult['friendship_status'], id = 'x'): UserSearchResult => ({ id, nickname: '乙', avatar: '', phone: '13900000000', friendship_status: status });
  const none = new Set<string>();
  it.each([
    ['nothing chosen', null, none, none, '先搜索并选中手机号'],
    ['already a friend', found('friends'), none, none, '这个好友已经添加过了'],
    ['a friend since the search', found('none'), new Set(['x']), none, '这个好友已经添加过了'],
    ['a request already sent', found('pendingsent'), none, none, '已经发送过好友申请，等待对方通过'],
    ['a request sent since the search', found('none'), none, new Set(['x']), '已经发送过好友申请，等待对方通过'],
    ['asked by them', found('pendingreceived'), none, none, '当前好友状态不允许重复发送申请'],
    ['oneself', found('selfuser'), none, none, '当前好友状态不允许重复发送申请'],
    ['a stranger', found('none'), none, none, null],
  ])('%s', (_name, selection, friendIds, pendingRecipientIds, refusal) => {
    expect(friendRequestRefusal({ selection, friendIds, pendingRecipientIds })).toBe(refusal);
  });
});

describe('group names', () => {
  it.each([
    ['signed out', { name: '新', signedIn: false, existingNames: [] }, '请先登录后再新建好友分组'],
    ['empty', { name: '  ', signedIn: true, existingNames: [] }, '先输入分组名称'],
    ['taken', { name: ' 同事 ', signedIn: true, existingNames: ['同事'] }, '分组「同事」已经存在'],
    ['free', { name: '家人', signedIn: true, existingNames: ['同事'] }, null],
    ['renamed to itself', { name: '同事', signedIn: true, existingNames: ['同事'], oldName: '同事' }, null],
    ['renamed onto another', { name: '家人', signedIn: true, existingNames: ['同事', '家人'], oldName: '同事' }, '分组「家人」已经存在'],
    ['renaming a group gone meanwhile', { name: '朋友', signedIn: true, existingNames: [], oldName: '同事', groupKnown: false }, '没有找到对应的好友分组，请刷新后重试'],
  ])('%s', (_name, check, refusal) => {
    expect(groupNameRefusal(check)).toBe(refusal);
  });
});
