// Row shapes of the friend tables (migration 0005), added to the database's table list.

export interface FriendGroupRow {
  id: string;
  user_id: string;
  name: string;
  is_default: number;
  created_at: number;
  updated_at: number;
}

export interface FriendshipRow {
  user_id: string;
  friend_user_id: string;
  group_id: string;
  remark: string | null;
  created_at: number;
}

export type FriendRequestStatus = "pending" | "accepted" | "rejected" | "canceled";

export interface FriendRequestRow {
  id: string;
  requester_id: string;
  recipient_id: string;
  status: FriendRequestStatus;
  message: string;
  remark: string | null;
  group_id: string | null;
  created_at: number;
  updated_at: number;
}

export type ActionLinkKind = "friend_request_accept" | "todo_join";

export interface ActionLinkRow {
  id: string;
  token_hash: string;
  kind: ActionLinkKind;
  creator_id: string;
  todo_id: string | null;
  created_at: number;
  expires_at: number;
  confirmed_at: number | null;
  confirmed_by: string | null;
}

export interface UserSearchRow {
  id: string;
  user_id: string;
  created_at: number;
}

declare module "../db/schema.js" {
  interface Tables {
    friend_groups: FriendGroupRow;
    friendships: FriendshipRow;
    friend_requests: FriendRequestRow;
    action_links: ActionLinkRow;
    user_searches: UserSearchRow;
  }
}
