// Friend request events the notification socket passes on: which of the user's request lists a
// pushed request belongs in, and whether the friends themselves changed.
import { readFriendRequest, type FriendRequest } from './friend-records';

export interface FriendPushChange {
  direction: 'incoming' | 'outgoing';
  request: FriendRequest;
  /** An accepted request made a new friend: the friend list is loaded again. */
  friendsChanged: boolean;
}

interface PushedEvent {
  type: string;
  data: unknown;
}

// A new or withdrawn request is pushed to its recipient, an answer to its requester.
const DIRECTION_BY_TYPE: Record<string, FriendPushChange['direction']> = {
  'friend.request.received': 'incoming',
  'friend.request.canceled': 'incoming',
  'friend.request.accepted': 'outgoing',
  'friend.request.rejected': 'outgoing',
};

/** The change a pushed event makes for `userId`, or null when it is not a request of theirs. */
export function friendPushChange(event: PushedEvent, userId: string): FriendPushChange | null {
  const direction = DIRECTION_BY_TYPE[event.type];
  const data = event.data;
  if (!direction || userId === '' || data === null || typeof data !== 'object' || !('request' in data)) return null;
  const request = readFriendRequest(data.request);
  const own = direction === 'incoming' ? request.recipient.id : request.requester.id;
  if (request.id === '' || own !== userId) return null;
  return { direction, request, friendsChanged: event.type === 'friend.request.accepted' };
}
