// The checks of the friends drawer's forms: typed phone numbers, adding a friend, group names.
import type { FriendshipStatus, UserSearchResult } from './friend-records';

export const PHONE_MAX_DIGITS = 11;
export const REMARK_MAX = 18;
export const MESSAGE_MAX = 48;
export const GROUP_NAME_MAX = 16;
export const DEFAULT_REQUEST_MESSAGE = '想添加你为好友';

/**
 * The digits of a typed or pasted number, at most 11. A number pasted with the country code
 * ("+86 139 1234 5678", "0086…") loses the code when a mobile number follows it.
 */
export function phoneInputDigits(text: string): string {
  const digits = text.replace(/\D/g, '');
  for (const prefix of ['0086', '86']) {
    const rest = digits.slice(prefix.length);
    if (digits.startsWith(prefix) && /^1[3-9]\d{9}$/.test(rest.slice(0, PHONE_MAX_DIGITS)) && digits.length > PHONE_MAX_DIGITS) {
      return rest.slice(0, PHONE_MAX_DIGITS);
    }
  }
  return digits.slice(0, PHONE_MAX_DIGITS);
}

const STATUS_HINTS: Record<FriendshipStatus, string> = {
  friends: '· 已是好友',
  pendingsent: '· 申请已发送',
  pendingreceived: '· 对方已申请添加你',
  selfuser: '· 不能添加自己',
  none: '· 已匹配，可添加',
};

export function friendshipHint(status: FriendshipStatus): string {
  return STATUS_HINTS[status];
}

export function searchResultName(result: Pick<UserSearchResult, 'nickname' | 'phone' | 'id'>): string {
  return result.nickname.trim() || result.phone.trim() || result.id;
}

export interface SendCheckContext {
  selection: UserSearchResult | null;
  friendIds: ReadonlySet<string>;
  /** Recipients of this user's pending outgoing requests. */
  pendingRecipientIds: ReadonlySet<string>;
}

/** Why a friend request may not be sent now, or null when it may. */
export function friendRequestRefusal({ selection, friendIds, pendingRecipientIds }: SendCheckContext): string | null {
  if (!selection) return '先搜索并选中手机号';
  if (selection.friendship_status === 'friends' || friendIds.has(selection.id)) return '这个好友已经添加过了';
  if (selection.friendship_status === 'pendingsent' || pendingRecipientIds.has(selection.id)) {
    return '已经发送过好友申请，等待对方通过';
  }
  if (selection.friendship_status !== 'none') return '当前好友状态不允许重复发送申请';
  return null;
}

export interface GroupNameCheck {
  name: string;
  signedIn: boolean;
  existingNames: readonly string[];
  /** The name being renamed; absent when creating. */
  oldName?: string;
  /** False when a group being renamed is no longer known. */
  groupKnown?: boolean;
}

/** Why a group name cannot be saved, or null. */
export function groupNameRefusal(check: GroupNameCheck): string | null {
  const renaming = check.oldName !== undefined;
  if (!renaming && !check.signedIn) return '请先登录后再新建好友分组';
  const name = check.name.trim();
  if (name === '') return '先输入分组名称';
  if (renaming && check.groupKnown === false) return '没有找到对应的好友分组，请刷新后重试';
  const differs = !renaming || name !== check.oldName;
  if (differs && check.existingNames.includes(name)) return `分组「${name}」已经存在`;
  return null;
}

/** At most `limit` characters (whole characters, not UTF-16 units). */
export function clip(text: string, limit: number): string {
  const characters = Array.from(text);
  return characters.length > limit ? characters.slice(0, limit).join('') : text;
}
