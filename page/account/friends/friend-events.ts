// What the friend store and the participant editors announce on the page's event bus.
import type { FriendGroup, FriendRequest } from './friend-records';

declare module '../../foundation/event-bus' {
  interface PageEventMap {
    'friend:request-sent': [request: FriendRequest];
    'friend:request-accepted': [payload: { requestId: string }];
    'friend:request-rejected': [payload: { requestId: string }];
    'friend:group-created': [group: FriendGroup];
    'friend:group-updated': [group: FriendGroup];
    'friend:group-deleted': [payload: { groupId: string }];
    'taskBoard:participant-nudged': [payload: { todoId: string; participantUserId: string }];
  }
}

export {};
