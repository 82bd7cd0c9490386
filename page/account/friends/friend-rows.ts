// Rows of the friends drawer: friends, requests, group names and the search over them.
import type { Friend, FriendGroup, FriendRequest } from './friend-records';

export const DEFAULT_GROUP_LABEL = '我的好友';

export interface FriendRow {
  id: string;
  userId: string;
  name: string;
  remark: string;
  group: string;
  groupId: string | null;
  phone: string;
  avatar: string;
  /** Shared to-dos with this friend. */
  total: number;
  /** Of those, the ones not completed yet. */
  undone: number;
}

export type RequestRowType = 'incoming' | 'outgoing';
export type RequestRowStatus = 'pending' | 'accepted' | 'ignored' | 'handled';

export interface RequestRow {
  id: string;
  type: RequestRowType;
  friendId: string;
  phone: string;
  name: string;
  remark: string;
  message: string;
  group: string;
  status: RequestRowStatus;
}

function firstText(...values: Array<string | null | undefined>): string {
  for (const value of values) {
    const trimmed = (value ?? '').trim();
    if (trimmed !== '') return trimmed;
  }
  return '';
}

export function friendRow(friend: Friend, groupNameById: Readonly<Record<string, string>>): FriendRow {
  const total = Math.max(0, Math.floor(friend.collaboration_todo_count) || 0);
  const completed = Math.max(0, Math.floor(friend.completed_collaboration_todo_count) || 0);
  return {
    id: friend.user_id,
    userId: friend.user_id,
    name: firstText(friend.nickname, friend.phone, friend.user_id),
    remark: (friend.remark ?? '').trim(),
    group: firstText(friend.group_id ? groupNameById[friend.group_id] : '', friend.group_name, DEFAULT_GROUP_LABEL),
    groupId: friend.group_id,
    phone: friend.phone,
    avatar: friend.avatar,
    total,
    undone: total - Math.min(total, completed),
  };
}

const REQUEST_STATUS: Record<FriendRequest['status'], RequestRowStatus> = {
  pending: 'pending',
  accepted: 'accepted',
  rejected: 'ignored',
  canceled: 'handled',
};

export function requestRow(
  request: FriendRequest,
  type: RequestRowType,
  groups: readonly FriendGroup[],
): RequestRow {
  const other = type === 'incoming' ? request.requester : request.recipient;
  const ownGroup = request.group_id ? groups.find((group) => group.id === request.group_id)?.name : '';
  return {
    id: request.id,
    type,
    friendId: other.id,
    phone: other.phone,
    name: firstText(other.nickname, other.phone, other.id),
    remark: (request.remark ?? '').trim(),
    message: request.message,
    group: firstText(ownGroup, groups[0]?.name, DEFAULT_GROUP_LABEL),
    status: REQUEST_STATUS[request.status],
  };
}

const STATE_TEXT: Record<RequestRowType, Record<RequestRowStatus, string>> = {
  outgoing: { accepted: '已通过', ignored: '已拒绝', handled: '已取消', pending: '已发送' },
  incoming: { accepted: '已通过', ignored: '已忽略', handled: '已处理', pending: '待处理' },
};

export function requestStateText(row: Pick<RequestRow, 'type' | 'status'>): string {
  return STATE_TEXT[row.type][row.status];
}

/** The service's group names, then the friends' own, each once; "我的好友" when there are none. */
export function groupNames(groups: readonly FriendGroup[], rows: readonly FriendRow[]): string[] {
  const names: string[] = [];
  for (const name of [...groups.map((group) => group.name.trim()), ...rows.map((row) => row.group)]) {
    if (name !== '' && !names.includes(name)) names.push(name);
  }
  return names.length > 0 ? names : [DEFAULT_GROUP_LABEL];
}

export function rowMatches(row: FriendRow, keyword: string): boolean {
  const needle = keyword.trim().toLowerCase();
  if (needle === '') return true;
  return [row.name, row.remark, row.id, row.group].some((field) => field.toLowerCase().includes(needle));
}

export interface FriendSection {
  name: string;
  rows: FriendRow[];
}

/** One section per group name; while searching, groups without a match are left out. */
export function friendSections(names: readonly string[], rows: readonly FriendRow[], keyword: string): FriendSection[] {
  const searching = keyword.trim() !== '';
  return names
    .map((name) => ({ name, rows: rows.filter((row) => row.group === name && rowMatches(row, keyword)) }))
    .filter((section) => !searching || section.rows.length > 0);
}

/** The first character upper-cased, "友" for an empty text. */
export function initialOf(text: string): string {
  const first = Array.from(text.trim())[0];
  return first ? first.toUpperCase() : '友';
}

export function undoneLabel(row: Pick<FriendRow, 'undone' | 'total'>): string {
  return `${row.undone} 个未完成，共 ${row.total} 个合作任务`;
}
