// The service calls behind friends, friend groups, friend requests and user search. Path values
// are URL-encoded; answers are read leniently into the records of friend-records.
import { apiRequest } from '../../foundation/api-request';
import {
  readFriend,
  readFriendGroup,
  readFriendRequest,
  readPagedList,
  readUserSearchResult,
  type Friend,
  type FriendGroup,
  type FriendRequest,
  type PagedList,
  type UserSearchResult,
} from './friend-records';

export const FRIEND_PAGE_SIZE = 100;

export type RequestDirection = 'incoming' | 'outgoing';

const segment = (value: string) => encodeURIComponent(value);

export interface SendFriendRequestBody {
  phone?: string;
  to_user_id?: string;
  message: string;
  remark: string | null;
  group_id: string | null;
}

export interface FriendChange {
  remark?: string | null;
  group_id?: string;
}

export async function searchUserByPhone(phone: string): Promise<UserSearchResult | null> {
  const answer = await apiRequest<unknown>(`/users/search?phone=${segment(phone)}`);
  if (answer === null || answer === undefined) return null;
  const result = readUserSearchResult(answer);
  return result.id === '' ? null : result;
}

/** Every page of a paged list, one after the other; the first failure ends the whole read. */
async function allPages<T>(pathOf: (page: number) => string, readItem: (item: unknown) => T): Promise<T[]> {
  const items: T[] = [];
  for (let page = 1; ; page += 1) {
    const answer: PagedList<T> = readPagedList(await apiRequest<unknown>(pathOf(page)), readItem);
    items.push(...answer.items);
    // A page without items cannot be followed by more, whatever the service claims.
    if (!answer.has_next || answer.items.length === 0) return items;
  }
}

export function listAllFriends(): Promise<Friend[]> {
  return allPages((page) => `/friends?page=${page}&page_size=${FRIEND_PAGE_SIZE}`, readFriend);
}

export function listAllFriendRequests(direction: RequestDirection): Promise<FriendRequest[]> {
  return allPages(
    (page) => `/friend-requests?direction=${direction}&page=${page}&page_size=${FRIEND_PAGE_SIZE}`,
    readFriendRequest,
  );
}

export async function listFriendGroups(): Promise<FriendGroup[]> {
  const answer = await apiRequest<unknown>('/friend-groups');
  const items = Array.isArray(answer) ? answer : readPagedList(answer, (item) => item).items;
  return items.map(readFriendGroup);
}

export async function updateFriend(userId: string, change: FriendChange): Promise<Friend> {
  return readFriend(await apiRequest<unknown>(`/friends/${segment(userId)}`, { method: 'PATCH', body: change }));
}

export async function deleteFriend(userId: string): Promise<void> {
  await apiRequest<unknown>(`/friends/${segment(userId)}`, { method: 'DELETE' });
}

export async function createFriendGroup(name: string): Promise<FriendGroup> {
  return readFriendGroup(await apiRequest<unknown>('/friend-groups', { method: 'POST', body: { name } }));
}

export async function renameFriendGroup(groupId: string, name: string): Promise<FriendGroup> {
  return readFriendGroup(
    await apiRequest<unknown>(`/friend-groups/${segment(groupId)}`, { method: 'PATCH', body: { name } }),
  );
}

export async function deleteFriendGroup(groupId: string): Promise<void> {
  await apiRequest<unknown>(`/friend-groups/${segment(groupId)}`, { method: 'DELETE' });
}

export async function sendFriendRequest(body: SendFriendRequestBody): Promise<FriendRequest> {
  return readFriendRequest(await apiRequest<unknown>('/friend-requests', { method: 'POST', body }));
}

export type FriendRequestAction = 'accept' | 'reject' | 'cancel';

export async function actOnFriendRequest(requestId: string, action: FriendRequestAction): Promise<FriendRequest> {
  return readFriendRequest(
    await apiRequest<unknown>(`/friend-requests/${segment(requestId)}/${action}`, { method: 'POST', body: {} }),
  );
}

export async function remindParticipant(todoId: string, userId: string): Promise<void> {
  await apiRequest<unknown>(`/todos/${segment(todoId)}/participants/${segment(userId)}/reminders`, {
    method: 'POST',
    body: {},
  });
}
