// Friend, group, request and user-search records as the service sends them, read leniently so a
// missing or mistyped field becomes an empty value instead of a crash.

export type FriendshipStatus = 'none' | 'friends' | 'pendingsent' | 'pendingreceived' | 'selfuser';
export type FriendRequestStatus = 'pending' | 'accepted' | 'rejected' | 'canceled';

export interface UserSummary {
  id: string;
  nickname: string;
  avatar: string;
  phone: string;
}

export interface Friend {
  user_id: string;
  nickname: string;
  phone: string;
  avatar: string;
  remark: string | null;
  group_id: string | null;
  group_name: string;
  collaboration_todo_count: number;
  completed_collaboration_todo_count: number;
}

export interface FriendGroup {
  id: string;
  name: string;
  is_default: boolean;
}

export interface FriendRequest {
  id: string;
  requester: UserSummary;
  recipient: UserSummary;
  status: FriendRequestStatus;
  message: string;
  remark: string | null;
  group_id: string | null;
}

export interface UserSearchResult extends UserSummary {
  friendship_status: FriendshipStatus;
}

export interface PagedList<T> {
  items: T[];
  has_next: boolean;
}

type Loose = Record<string, unknown>;

function record(value: unknown): Loose {
  return value !== null && typeof value === 'object' ? (value as Loose) : {};
}

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

function optionalText(value: unknown): string | null {
  const value_ = text(value);
  return value_ === '' ? null : value_;
}

function count(value: unknown): number {
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

export function readUserSummary(value: unknown): UserSummary {
  const source = record(value);
  return { id: text(source.id), nickname: text(source.nickname), avatar: text(source.avatar), phone: text(source.phone) };
}

export function readFriend(value: unknown): Friend {
  const source = record(value);
  return {
    user_id: text(source.user_id),
    nickname: text(source.nickname),
    phone: text(source.phone),
    avatar: text(source.avatar),
    remark: optionalText(source.remark),
    group_id: optionalText(source.group_id),
    group_name: text(source.group_name),
    collaboration_todo_count: count(source.collaboration_todo_count),
    completed_collaboration_todo_count: count(source.completed_collaboration_todo_count),
  };
}

export function readFriendGroup(value: unknown): FriendGroup {
  const source = record(value);
  return { id: text(source.id), name: text(source.name), is_default: source.is_default === true || source.is_default === 1 };
}

const REQUEST_STATUSES: readonly FriendRequestStatus[] = ['pending', 'accepted', 'rejected', 'canceled'];
const FRIENDSHIP_STATUSES: readonly FriendshipStatus[] = ['none', 'friends', 'pendingsent', 'pendingreceived', 'selfuser'];

export function readFriendRequest(value: unknown): FriendRequest {
  const source = record(value);
  const status = text(source.status) as FriendRequestStatus;
  return {
    id: text(source.id),
    requester: readUserSummary(source.requester),
    recipient: readUserSummary(source.recipient),
    status: REQUEST_STATUSES.includes(status) ? status : 'pending',
    message: text(source.message),
    remark: optionalText(source.remark),
    group_id: optionalText(source.group_id),
  };
}

/** A missing or unknown status counts as "none". */
export function readUserSearchResult(value: unknown): UserSearchResult {
  const source = record(value);
  const status = text(source.friendship_status).toLowerCase() as FriendshipStatus;
  return { ...readUserSummary(source), friendship_status: FRIENDSHIP_STATUSES.includes(status) ? status : 'none' };
}

export function readPagedList<T>(value: unknown, readItem: (item: unknown) => T): PagedList<T> {
  const source = record(value);
  const items = Array.isArray(source.items) ? source.items.map(readItem) : [];
  return { items, has_next: source.has_next === true };
}

/** Remark, else nickname, else phone, else the user id, trimmed. */
export function friendDisplayName(friend: Pick<Friend, 'remark' | 'nickname' | 'phone' | 'user_id'>): string {
  for (const candidate of [friend.remark, friend.nickname, friend.phone, friend.user_id]) {
    const trimmed = (candidate ?? '').trim();
    if (trimmed !== '') return trimmed;
  }
  return '';
}
