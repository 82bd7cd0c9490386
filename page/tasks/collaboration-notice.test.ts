import { describe, expect, it } from 'vitest';
import { collaborationNotice, collaborationNotices, noticeAge } from './collaboration-notice';

const NOW = 1700000000;
const notification = (extra: Record<string, unknown> = {}) => ({
  id: 'n1',
  kind: 'todo_participant_added',
  title: '你被加入了任务',
  content: '',
  payload: {},
  created_at: NOW - 30,
  read_at: null,
  ...extra,
});

describe('collaboration notices', () => {
  it.each([
    ['todo_participant_added', 'assigned', '新的协作任务', '协作者将你加入任务参与人'],
    ['todo_participant_removed', 'removed', '参与人变更', '协作者将你从任务参与人中移除'],
    ['todo_updated', 'updated', '任务信息变更', '任务已更新'],
    ['todo_info_updated', 'updated', '任务信息变更', '任务已更新'],
    ['todo_participant_nudge', 'reminded', '任务提醒', '协作者提醒你不要忘记这个任务'],
  ])('%s reads as %s with the label %s and, without content, the advice %s', (kind, noticeKind, label, advice) => {
    const notice = collaborationNotice(notification({ kind, title: kind === 'todo_participant_nudge' ? '' : '任务已更新' }), NOW);
    expect(notice).toMatchObject({ id: 'n1', notificationId: 'n1', kind: noticeKind, label, advice });
  });

  it('an update without content or title names the actor', () => {
    const notice = collaborationNotice(notification({ kind: 'todo_updated', title: '', payload: { operator_name: '小李' } }), NOW);
    expect(notice?.advice).toBe('小李更新了任务信息');
  });

  it.each([
    [{ actor_name: '小王', operator_name: '小李' }, '小王'],
    [{ actor_name: 7, operator_name: '小李' }, '小李'],
    [{ from_user_name: '小张' }, '小张'],
    [{ actor_name: '  ' }, '协作者'],
  ])('the actor of %j is %s', (payload, actor) => {
    expect(collaborationNotice(notification({ payload }), NOW)?.advice).toBe(`${actor}将你加入任务参与人`);
  });

  it('the content, when there is one, is the advice', () => {
    expect(collaborationNotice(notification({ content: '小王将你加入任务「周报」' }), NOW)?.advice).toBe('小王将你加入任务「周报」');
  });

  it.each([
    [{ todo_title: '周报', todo_name: '月报', name: '年报' }, '你被加入了任务', '周报'],
    [{ todo_title: 3, todo_name: '月报' }, '你被加入了任务', '月报'],
    [{ name: '年报' }, '你被加入了任务', '年报'],
    [{}, '你被加入了任务', '你被加入了任务'],
    [{}, '', '协作任务'],
  ])('the title of payload %j and notification title %j is %s', (payload, title, expected) => {
    expect(collaborationNotice(notification({ payload, title }), NOW)?.title).toBe(expected);
  });

  it.each([
    ['urgent', 'urgent', '高'],
    ['high', 'high', '高'],
    ['medium', 'medium', '中'],
    ['low', 'low', '低'],
    ['critical', 'medium', '中'],
    [undefined, 'medium', '中'],
  ])('the payload priority %j shows as %s, %s', (priority, expected, label) => {
    expect(collaborationNotice(notification({ payload: { priority } }), NOW)).toMatchObject({ priority: expected, priorityLabel: label });
  });

  it.each([
    [0, '刚刚'],
    [59, '刚刚'],
    [60, '1分钟前'],
    [3599, '59分钟前'],
    [3600, '1小时前'],
    [86399, '23小时前'],
    [86400, '1天前'],
    [-120, '刚刚'],
  ])('an age of %i s reads %s', (age, text) => {
    expect(noticeAge(NOW - age, NOW)).toBe(text);
  });

  it('keeps only unread notifications of the five kinds, in order', () => {
    const list = [
      notification({ id: 'a' }),
      notification({ id: 'read', read_at: NOW - 5 }),
      notification({ id: 'other', kind: 'friend_request' }),
      notification({ id: 'b', kind: 'todo_updated', read_at: undefined }),
      'junk',
      null,
    ];
    expect(collaborationNotices(list, NOW).map((notice) => notice.id)).toEqual(['a', 'b']);
  });
});
