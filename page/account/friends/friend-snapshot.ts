// The friend lists kept in local storage between starts. Every account of the device shares the
// key, so the snapshot names its owner and is ignored by anyone else.
import { readJson, writeJson } from '../../foundation/storage';
import { FRIENDS_SNAPSHOT_KEY } from '../../foundation/storage-keys';
import { readFriend, readFriendGroup, type Friend, type FriendGroup } from './friend-records';

export interface FriendSnapshot {
  ownerUserId: string;
  friends: Friend[];
  groups: FriendGroup[];
}

export function readFriendSnapshot(userId: string | null): { friends: Friend[]; groups: FriendGroup[] } | null {
  if (!userId) return null;
  const stored = readJson<unknown>(FRIENDS_SNAPSHOT_KEY, null);
  if (stored === null || typeof stored !== 'object') return null;
  const snapshot = stored as Partial<Record<keyof FriendSnapshot, unknown>>;
  if (snapshot.ownerUserId !== userId) return null;
  return {
    friends: Array.isArray(snapshot.friends) ? snapshot.friends.map(readFriend) : [],
    groups: Array.isArray(snapshot.groups) ? snapshot.groups.map(readFriendGroup) : [],
  };
}

export function writeFriendSnapshot(snapshot: FriendSnapshot): void {
  writeJson(FRIENDS_SNAPSHOT_KEY, snapshot);
}
