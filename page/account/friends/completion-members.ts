// The rows of a shared task's completion details: who takes part, who is done, and whom the user
// may remind or befriend.
import { isServiceId } from '../../tasks/task-vocabulary';
import type { ParticipantTask } from './participant-people';

export const REMINDER_COOLING_MS = 30 * 60 * 1000;

export type MemberRole = '任务创建者' | '我' | '任务参与人';

const PARTICIPANT_COLORS = ['blue', 'green', 'purple', 'gray', 'orange'] as const;
export type MemberColor = (typeof PARTICIPANT_COLORS)[number];

export interface CompletionMember {
  id: string;
  name: string;
  role: MemberRole;
  avatar: string;
  /** True when `avatar` is an image address rather than a character. */
  avatarIsImage: boolean;
  color: MemberColor;
  done: boolean;
  canRemind: boolean;
  canAddFriend: boolean;
  friendRequestPending: boolean;
  friendRequestSending: boolean;
  reminderCount: number;
  cooling: boolean;
  phone: string;
}

export interface ReminderEntry {
  count: number;
  lastAt: number;
}

export interface MemberContext {
  currentUserId: string | null;
  friendIds: ReadonlySet<string>;
  /** Recipients of the user's pending outgoing friend requests. */
  pendingRequestIds: ReadonlySet<string>;
  sendingRequestIds: ReadonlySet<string>;
  reminders: ReadonlyMap<string, ReminderEntry>;
  sendingReminderIds: ReadonlySet<string>;
  displayName(userId: string): string | null;
  phoneOf(userId: string): string;
  now: number;
}

function avatarOf(image: string, name: string, isMe: boolean): { avatar: string; avatarIsImage: boolean } {
  if (image.trim() !== '') return { avatar: image, avatarIsImage: true };
  if (isMe) return { avatar: '我', avatarIsImage: false };
  const first = Array.from(name.trim())[0];
  return { avatar: first ? first.toUpperCase() : '友', avatarIsImage: false };
}

export function isCooling(entry: ReminderEntry | undefined, sending: boolean, now: number): boolean {
  return sending || (entry !== undefined && now - entry.lastAt < REMINDER_COOLING_MS);
}

export function completionMembers(task: ParticipantTask, context: MemberContext): CompletionMember[] {
  const me = context.currentUserId;
  const ownerId = task.ownerUserId || me || `${task.id}:owner`;
  const ownerIsMe = me !== null && ownerId === me;
  const ownerName =
    task.ownerName.trim() || (ownerIsMe ? '我' : context.displayName(ownerId) ?? (task.isParticipating ? '任务创建者' : '我'));
  const members: CompletionMember[] = [
    {
      id: ownerId,
      name: ownerName,
      role: '任务创建者',
      ...avatarOf(task.ownerAvatar, ownerName, ownerIsMe),
      color: 'orange',
      done: task.completed || task.ownerCompleted,
      canRemind: false,
      canAddFriend: false,
      friendRequestPending: false,
      friendRequestSending: false,
      reminderCount: 0,
      cooling: false,
      phone: context.phoneOf(ownerId),
    },
  ];
  const completed = new Set(task.completedParticipantUserIds);
  const seen = new Set([ownerId]);
  task.participants.forEach((rawName, index) => {
    const name = rawName.trim();
    const userId = task.participantUserIds[index] ?? '';
    const id = userId || `participant:${name}`;
    if (name === '' || seen.has(id)) return;
    seen.add(id);
    const isMe = me !== null && userId === me;
    const done = userId !== '' && completed.has(userId);
    const isUser = isServiceId(userId);
    const isFriend = context.friendIds.has(userId);
    const pending = context.pendingRequestIds.has(userId);
    const sending = context.sendingRequestIds.has(userId);
    const entry = context.reminders.get(id);
    const sendingReminder = context.sendingReminderIds.has(id);
    members.push({
      id,
      name,
      role: isMe ? '我' : '任务参与人',
      ...avatarOf(task.participantAvatars[index] ?? '', name, isMe),
      color: PARTICIPANT_COLORS[(members.length - 1) % PARTICIPANT_COLORS.length]!,
      done,
      canRemind: isServiceId(task.id) && isUser && !isMe && !done && isFriend,
      canAddFriend: isUser && !isMe && !done && !isFriend && !pending,
      friendRequestPending: pending,
      friendRequestSending: sending,
      reminderCount: entry?.count ?? 0,
      cooling: isCooling(entry, sendingReminder, context.now),
      phone: context.phoneOf(userId),
    });
  });
  return members;
}

export interface CompletionBadge {
  done: number;
  total: number;
}

export function completionBadge(task: Pick<ParticipantTask, 'completionDone' | 'completionTotal'>, members: readonly CompletionMember[]): CompletionBadge {
  const total = Math.max(members.length, task.completionTotal);
  const reported = task.completionDone > 0 ? task.completionDone : members.filter((member) => member.done).length;
  return { done: Math.min(total, Math.max(0, reported)), total };
}

/** What a screen reader hears for a member's state. */
export function memberStateLabel(member: CompletionMember): string {
  if (member.done) return '已完成';
  if (member.friendRequestPending || member.friendRequestSending) return '未完成，好友申请已发送';
  if (member.canAddFriend) return '未完成，尚未添加好友';
  if (member.reminderCount > 0) return `未完成，已提醒${member.reminderCount}次`;
  return '未完成';
}
