/**
 * What one service process tells every process (itself included) so that each can reach the
 * sockets it holds. Messages carry ids only: the record is read from the database, which keeps
 * every message far below PostgreSQL's 8,000-byte notification limit.
 */
export type PushMessage =
  | { type: "notification"; user_id: string; notification_id: string; event_id: string }
  | { type: "friend-request"; user_id: string; request_id: string; event: FriendRequestEvent; event_id: string }
  | { type: "session-ended"; session_id: string };

/** What happened to a friend request, told to the party who did not do it. */
export type FriendRequestEvent = "received" | "accepted" | "rejected" | "canceled";
const FRIEND_REQUEST_EVENTS: readonly string[] = ["received", "accepted", "rejected", "canceled"] satisfies FriendRequestEvent[];

export type PushReceiver = (message: PushMessage) => void;

export interface PushBus {
  /** Hands the message to every process; resolves once it is sent (not once it is delivered). */
  publish(message: PushMessage): Promise<void>;
  /** False while this process cannot hear other processes' messages (its listening connection is down). */
  readonly ready: boolean;
  close(): Promise<void>;
}

/** One process on SQLite: what is published is delivered right here. */
export class LocalPushBus implements PushBus {
  readonly ready = true;

  constructor(private readonly receive: PushReceiver) {}

  async publish(message: PushMessage): Promise<void> {
    this.receive(message);
  }

  async close(): Promise<void> {}
}

/** Reads a message from the wire; anything else is dropped. */
export function readPushMessage(text: string): PushMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const message = value as Record<string, unknown>;
  const isText = (key: string) => typeof message[key] === "string" && (message[key] as string).length > 0;
  if (message.type === "notification" && isText("user_id") && isText("notification_id") && isText("event_id")) {
    return { type: "notification", user_id: message.user_id as string, notification_id: message.notification_id as string, event_id: message.event_id as string };
  }
  if (
    message.type === "friend-request" &&
    isText("user_id") &&
    isText("request_id") &&
    isText("event_id") &&
    FRIEND_REQUEST_EVENTS.includes(message.event as string)
  ) {
    return {
      type: "friend-request",
      user_id: message.user_id as string,
      request_id: message.request_id as string,
      event: message.event as FriendRequestEvent,
      event_id: message.event_id as string,
    };
  }
  if (message.type === "session-ended" && isText("session_id")) return { type: "session-ended", session_id: message.session_id as string };
  return null;
}
