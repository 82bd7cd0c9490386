// The signed-in user's friends, friend groups and friend requests, with the people seen in them.
import { defineStore } from 'pinia';
import { computed, onScopeDispose, ref, watch } from 'vue';
import { useAuthStore } from '../../foundation/auth-store';
import { pageEventBus } from '../../foundation/event-bus';
import { errorDisplayText } from '../../foundation/service-errors';
import * as api from './friend-api';
import './friend-events';
import { friendPushChange } from './friend-pushes';
import {
  friendDisplayName,
  type Friend,
  type FriendGroup,
  type FriendRequest,
  type UserSearchResult,
  type UserSummary,
} from './friend-records';
import { readFriendSnapshot, writeFriendSnapshot } from './friend-snapshot';
import type {} from '../../settings/notification-socket';

export const LOAD_FRIENDS_FAILED = '加载好友数据失败';

export const useFriendStore = defineStore('friend', () => {
  const auth = useAuthStore();
  const friends = ref<Friend[]>([]);
  const groups = ref<FriendGroup[]>([]);
  const incomingRequests = ref<FriendRequest[]>([]);
  const outgoingRequests = ref<FriendRequest[]>([]);
  const userSummariesById = ref<Record<string, UserSummary>>({});
  const loading = ref(false);
  const error = ref<string | null>(null);
  // The user whose lists these are; a load for someone who has signed out since is dropped.
  let loadGeneration = 0;
  let restoredFor: string | null = null;

  const friendCount = computed(() => friends.value.length);
  const pendingRequestCount = computed(
    () => incomingRequests.value.filter((request) => request.status === 'pending').length,
  );
  const friendGroupNameById = computed(() => {
    const names: Record<string, string> = {};
    for (const group of groups.value) names[group.id] = group.name;
    return names;
  });
  const friendDisplayNameByUserId = computed(() => {
    const names: Record<string, string> = {};
    for (const friend of friends.value) names[friend.user_id] = friendDisplayName(friend);
    return names;
  });

  function getUserDisplayName(userId: string): string | null {
    const friendName = friendDisplayNameByUserId.value[userId];
    if (friendName) return friendName;
    const summary = userSummariesById.value[userId];
    const name = summary?.nickname.trim() || summary?.phone.trim() || '';
    return name === '' ? null : name;
  }

  function cachePeople(people: readonly UserSummary[]): void {
    const next = { ...userSummariesById.value };
    for (const person of people) {
      if (person.id === '') continue;
      const known = next[person.id];
      next[person.id] = {
        id: person.id,
        nickname: person.nickname || known?.nickname || '',
        avatar: person.avatar || known?.avatar || '',
        phone: person.phone || known?.phone || '',
      };
    }
    userSummariesById.value = next;
  }

  const friendPeople = (list: readonly Friend[]) =>
    list.map((friend) => ({ id: friend.user_id, nickname: friend.nickname, avatar: friend.avatar, phone: friend.phone }));
  const requestPeople = (list: readonly FriendRequest[]) => list.flatMap((request) => [request.requester, request.recipient]);

  function restoreSnapshot(): void {
    const userId = auth.userId;
    if (!userId || restoredFor === userId) return;
    restoredFor = userId;
    const snapshot = readFriendSnapshot(userId);
    if (!snapshot || friends.value.length > 0 || groups.value.length > 0) return;
    friends.value = snapshot.friends;
    groups.value = snapshot.groups;
    cachePeople(friendPeople(snapshot.friends));
  }

  /** Groups, every friend and every request of both directions, in parallel; all or nothing. */
  async function loadAll(): Promise<void> {
    if (!auth.isAuthenticated) return;
    restoreSnapshot();
    const generation = ++loadGeneration;
    loading.value = true;
    try {
      const [loadedGroups, loadedFriends, incoming, outgoing] = await Promise.all([
        api.listFriendGroups(),
        api.listAllFriends(),
        api.listAllFriendRequests('incoming'),
        api.listAllFriendRequests('outgoing'),
      ]);
      if (generation !== loadGeneration) return;
      groups.value = loadedGroups;
      friends.value = loadedFriends;
      incomingRequests.value = incoming;
      outgoingRequests.value = outgoing;
      cachePeople([...friendPeople(loadedFriends), ...requestPeople(incoming), ...requestPeople(outgoing)]);
      error.value = null;
    } catch (failure) {
      if (generation === loadGeneration) error.value = errorDisplayText(failure, LOAD_FRIENDS_FAILED);
    } finally {
      if (generation === loadGeneration) loading.value = false;
    }
  }

  function upsertRequest(list: typeof incomingRequests, request: FriendRequest): void {
    const index = list.value.findIndex((existing) => existing.id === request.id);
    if (index >= 0) list.value = list.value.map((existing, at) => (at === index ? request : existing));
    else list.value = [request, ...list.value];
    cachePeople([request.requester, request.recipient]);
  }

  // Requests sent to the user, and answers to theirs, arrive through the notification socket.
  function applyPushedEvent(event: { type: string; data: unknown }): void {
    if (!auth.isAuthenticated) return;
    const change = friendPushChange(event, auth.userId ?? '');
    if (!change) return;
    upsertRequest(change.direction === 'incoming' ? incomingRequests : outgoingRequests, change.request);
    if (change.friendsChanged) void loadAll();
  }
  onScopeDispose(pageEventBus.on('notification:event', applyPushedEvent));

  async function searchUserByPhone(phone: string): Promise<UserSearchResult | null> {
    const result = await api.searchUserByPhone(phone);
    if (result) cachePeople([result]);
    return result;
  }

  async function sendFriendRequest(body: api.SendFriendRequestBody): Promise<FriendRequest> {
    const request = await api.sendFriendRequest(body);
    upsertRequest(outgoingRequests, request);
    pageEventBus.emit('friend:request-sent', request);
    return request;
  }

  async function acceptFriendRequest(requestId: string): Promise<FriendRequest> {
    const request = await api.actOnFriendRequest(requestId, 'accept');
    upsertRequest(incomingRequests, request);
    pageEventBus.emit('friend:request-accepted', { requestId });
    await loadAll();
    return request;
  }

  async function rejectFriendRequest(requestId: string): Promise<FriendRequest> {
    const request = await api.actOnFriendRequest(requestId, 'reject');
    upsertRequest(incomingRequests, request);
    pageEventBus.emit('friend:request-rejected', { requestId });
    return request;
  }

  async function cancelFriendRequest(requestId: string): Promise<FriendRequest> {
    const request = await api.actOnFriendRequest(requestId, 'cancel');
    upsertRequest(outgoingRequests, request);
    return request;
  }

  async function updateFriend(userId: string, change: api.FriendChange): Promise<Friend> {
    const updated = await api.updateFriend(userId, change);
    const known = friends.value.find((friend) => friend.user_id === userId);
    // The answer may leave out what did not change; what we knew fills it in.
    const merged: Friend = known
      ? {
          ...known,
          ...('remark' in change ? { remark: updated.remark } : {}),
          ...('group_id' in change
            ? { group_id: updated.group_id ?? change.group_id ?? null, group_name: updated.group_name || '' }
            : {}),
        }
      : updated;
    friends.value = known ? friends.value.map((friend) => (friend.user_id === userId ? merged : friend)) : [...friends.value, merged];
    return merged;
  }

  async function deleteFriend(userId: string): Promise<void> {
    await api.deleteFriend(userId);
    friends.value = friends.value.filter((friend) => friend.user_id !== userId);
  }

  async function createGroup(name: string): Promise<FriendGroup> {
    const group = await api.createFriendGroup(name);
    groups.value = [...groups.value, group];
    pageEventBus.emit('friend:group-created', group);
    return group;
  }

  async function updateGroup(groupId: string, name: string): Promise<FriendGroup> {
    const group = await api.renameFriendGroup(groupId, name);
    const renamed = { ...group, id: group.id || groupId, name: group.name || name };
    groups.value = groups.value.map((existing) => (existing.id === groupId ? renamed : existing));
    friends.value = friends.value.map((friend) => (friend.group_id === groupId ? { ...friend, group_name: renamed.name } : friend));
    pageEventBus.emit('friend:group-updated', renamed);
    return renamed;
  }

  async function deleteGroup(groupId: string): Promise<void> {
    await api.deleteFriendGroup(groupId);
    groups.value = groups.value.filter((group) => group.id !== groupId);
    pageEventBus.emit('friend:group-deleted', { groupId });
  }

  async function remindParticipant(todoId: string, participantUserId: string): Promise<void> {
    await api.remindParticipant(todoId, participantUserId);
    pageEventBus.emit('taskBoard:participant-nudged', { todoId, participantUserId });
  }

  /** Forgets everything of the signed-out user; the snapshot stays, marked with its owner. */
  function clear(): void {
    loadGeneration += 1;
    restoredFor = null;
    friends.value = [];
    groups.value = [];
    incomingRequests.value = [];
    outgoingRequests.value = [];
    userSummariesById.value = {};
    loading.value = false;
    error.value = null;
  }

  watch([friends, groups], () => {
    const ownerUserId = auth.userId;
    if (ownerUserId && (friends.value.length > 0 || groups.value.length > 0)) {
      writeFriendSnapshot({ ownerUserId, friends: friends.value, groups: groups.value });
    }
  });
  watch(
    () => auth.userId,
    (userId, previous) => {
      if (previous && userId !== previous) clear();
      restoreSnapshot();
    },
    { immediate: true },
  );

  return {
    friends,
    groups,
    incomingRequests,
    outgoingRequests,
    userSummariesById,
    loading,
    error,
    friendCount,
    pendingRequestCount,
    friendGroupNameById,
    friendDisplayNameByUserId,
    getUserDisplayName,
    loadAll,
    searchUserByPhone,
    sendFriendRequest,
    acceptFriendRequest,
    rejectFriendRequest,
    cancelFriendRequest,
    updateFriend,
    deleteFriend,
    createGroup,
    updateGroup,
    deleteGroup,
    remindParticipant,
    clear,
  };
});

export type FriendStore = ReturnType<typeof useFriendStore>;
