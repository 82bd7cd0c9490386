import { describe, expect, it } from 'vitest';
import { completionBadge, completionMembers, memberStateLabel, REMINDER_COOLING_MS, type MemberContext } from './completion-members';
import type { Friend } from './friend-records';
import { boardCandidates, nameDirectory, resolveParticipants, selectionOf } from './participant-candidates';
import { participantCell, type ParticipantTask } from './participant-people';

const OWNER = '11111111-1111-4111-8111-111111111111';
const FRIEND = '22222222-2222-4222-8222-222222222222';
const STRANGER = '33333333-3333-4333-8333-333333333333';
const TWIN = '44444444-4444-4444-8444-444444444444';
const TASK_ID = '55555555-5555-4555-8555-555555555555';

const task = (extra: Partial<ParticipantTask> = {}): ParticipantTask => ({
  id: TASK_ID,
  title: '季度复盘',
  participants: ['陈一鸣', '王芳'],
  participantUserIds: [FRIEND, STRANGER],
  participantAvatars: ['', ''],
  ownerUserId: OWNER,
  ownerName: '我自己',
  ownerAvatar: '',
  completionDone: 1,
  completionTotal: 3,
  allCollaboratorsCompleted: false,
  completedParticipantUserIds: [],
  completed: false,
  ownerCompleted: false,
  isParticipating: false,
  ...extra,
});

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

describe('participant cell', () => {
  it.each([
    ['two people and their progress', task(), { text: '2人参与', extra: 0, tooltip: '陈一鸣、王芳', progress: { done: 1, total: 3 } }],
    ['nobody', task({ participants: [], participantUserIds: [], completionTotal: 1, completionDone: 0 }), { text: '添加参与人', empty: true, progress: null }],
    ['all completed shows the total', task({ allCollaboratorsCompleted: true }), { progress: { done: 3, total: 3 } }],
    ['done clamped to the total', task({ completionDone: 9 }), { progress: { done: 3, total: 3 } }],
    [
      'four people: three avatars and +1',
      task({ participants: ['甲', '乙', '丙', '丁'], participantUserIds: ['a', 'b', 'c', 'd'], participantAvatars: [] }),
      { text: '4人参与', extra: 1 },
    ],
    ['the same person twice counts once', task({ participants: ['陈一鸣', '陈一鸣'], participantUserIds: [FRIEND, FRIEND] }), { text: '1人参与' }],
    ['two people with one name stay two', task({ participants: ['王芳', '王芳'], participantUserIds: [STRANGER, TWIN] }), { text: '2人参与' }],
  ])('%s', (_name, source, expected) => {
    expect(participantCell(source)).toMatchObject(expected);
  });

  it('leaves out the current user and lists the owner first when asked', () => {
    const cell = participantCell(task({ participantUserIds: [FRIEND, OWNER] }), { includeOwner: true, excludeUserId: OWNER });
    expect(cell.tooltip).toBe('陈一鸣');
    const withOwner = participantCell(task(), { includeOwner: true, excludeUserId: FRIEND });
    expect(withOwner.tooltip).toBe('我自己、王芳');
  });
});

describe('participant picker', () => {
  const friends = [friend(FRIEND, '王芳', '13900001111'), friend(TWIN, '王芳', '13900002222')];

  it('two friends named alike stay two candidates, told apart by their numbers', () => {
    const candidates = boardCandidates({ selected: [], friends, groupNameById: {}, summaries: {} });
    expect(candidates.map((candidate) => [candidate.userId, candidate.name, candidate.hint])).toEqual([
      [FRIEND, '王芳', '尾号1111'],
      [TWIN, '王芳', '尾号2222'],
    ]);
  });

  it('choosing the second of two same-named friends gives the task to that one', () => {
    const directory = nameDirectory(friends.map((item) => ({ name: item.nickname, userId: item.user_id })));
    const resolved = resolveParticipants([{ name: '王芳', userId: TWIN }], directory, { id: OWNER, nickname: '', phone: '' });
    expect(resolved).toEqual({ participants: ['王芳'], participantUserIds: [TWIN] });
  });

  it.each([
    ['an id-less name known for one person gets that id', [{ name: '陈一鸣', userId: null }], { participants: ['陈一鸣'], participantUserIds: [FRIEND] }],
    ['an id-less name shared by two people gets none', [{ name: '王芳', userId: null }], { participants: ['王芳'], participantUserIds: [''] }],
    ['the same person twice is listed once', [{ name: '陈一鸣', userId: FRIEND }, { name: '陈一鸣', userId: null }], { participants: ['陈一鸣'], participantUserIds: [FRIEND] }],
    ['the user is never a participant', [{ name: '我', userId: null }, { name: '我自己', userId: OWNER }], { participants: [], participantUserIds: [] }],
  ])('%s', (_name, selection, expected) => {
    const directory = nameDirectory([
      { name: '陈一鸣', userId: FRIEND },
      { name: '王芳', userId: STRANGER },
      { name: '王芳', userId: TWIN },
    ]);
    expect(resolveParticipants(selection, directory, { id: OWNER, nickname: '我自己', phone: '' })).toEqual(expected);
  });

  it('the task selection keeps ids beside names', () => {
    expect(selectionOf(task())).toEqual([
      { name: '陈一鸣', userId: FRIEND },
      { name: '王芳', userId: STRANGER },
    ]);
  });
});

describe('completion members', () => {
  const context = (extra: Partial<MemberContext> = {}): MemberContext => ({
    currentUserId: OWNER,
    friendIds: new Set([FRIEND]),
    pendingRequestIds: new Set(),
    sendingRequestIds: new Set(),
    reminders: new Map(),
    sendingReminderIds: new Set(),
    displayName: () => null,
    phoneOf: () => '',
    now: 10_000_000,
    ...extra,
  });

  it('the owner first, then each participant with what the user may do', () => {
    const members = completionMembers(task({ completedParticipantUserIds: [STRANGER] }), context());
    expect(members.map((member) => [member.name, member.role, member.color, member.done, member.canRemind, member.canAddFriend])).toEqual([
      ['我自己', '任务创建者', 'orange', false, false, false],
      ['陈一鸣', '任务参与人', 'blue', false, true, false],
      ['王芳', '任务参与人', 'green', true, false, false],
    ]);
    expect(completionBadge(task(), members)).toEqual({ done: 1, total: 3 });
  });

  it.each([
    ['a typed name', { participants: ['小李'], participantUserIds: [''] }, context(), { canRemind: false, canAddFriend: false, id: 'participant:小李' }],
    ['a stranger with an account', { participants: ['王芳'], participantUserIds: [STRANGER] }, context(), { canRemind: false, canAddFriend: true }],
    ['a stranger already asked', { participants: ['王芳'], participantUserIds: [STRANGER] }, context({ pendingRequestIds: new Set([STRANGER]) }), { canAddFriend: false, friendRequestPending: true }],
    ['a friend on a task the service does not know', { id: 'local-1', participants: ['陈一鸣'], participantUserIds: [FRIEND] }, context(), { canRemind: false }],
    ['a friend reminded 10 minutes ago', { participants: ['陈一鸣'], participantUserIds: [FRIEND] }, context({ reminders: new Map([[FRIEND, { count: 1, lastAt: 10_000_000 - 600_000 }]]) }), { canRemind: true, cooling: true, reminderCount: 1 }],
    ['a friend reminded 30 minutes ago', { participants: ['陈一鸣'], participantUserIds: [FRIEND] }, context({ reminders: new Map([[FRIEND, { count: 2, lastAt: 10_000_000 - REMINDER_COOLING_MS }]]) }), { cooling: false, reminderCount: 2 }],
  ])('%s', (_name, fields, memberContext, expected) => {
    const members = completionMembers(task(fields), memberContext);
    expect(members[1]).toMatchObject(expected);
  });

  it.each([
    [{ done: true }, '已完成'],
    [{ friendRequestSending: true }, '未完成，好友申请已发送'],
    [{ canAddFriend: true }, '未完成，尚未添加好友'],
    [{ reminderCount: 2 }, '未完成，已提醒2次'],
    [{}, '未完成'],
  ])('state label %o', (state, label) => {
    const [owner] = completionMembers(task(), context());
    expect(memberStateLabel({ ...owner!, ...state })).toBe(label);
  });
});
