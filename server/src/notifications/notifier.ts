import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import type { NotificationRow } from "../db/schema.js";
import type { SocketHub } from "./hub.js";

export type NotificationKind =
  | "todo_participant_added"
  | "todo_participant_removed"
  | "todo_participant_nudge"
  | "todo_updated";

const EVENT_TYPES: Record<NotificationKind, string> = {
  todo_participant_added: "todo.participant.added",
  todo_participant_removed: "todo.participant.removed",
  todo_participant_nudge: "todo.participant.nudge",
  todo_updated: "todo.updated",
};

export interface NewNotification {
  userId: string;
  kind: NotificationKind;
  title: string;
  content: string;
  payload: Record<string, unknown>;
}

export function notificationRecord(row: NotificationRow) {
  return {
    id: row.id,
    kind: row.kind,
    title: row.title,
    content: row.content,
    payload: JSON.parse(row.payload) as Record<string, unknown>,
    created_at: row.created_at,
    read_at: row.read_at,
  };
}

/** Stores a notification for a user and pushes it, with its event envelope, to the user's open sockets. */
export class Notifier {
  constructor(
    private readonly db: Database,
    private readonly hub: SocketHub,
    private readonly clock: Clock,
  ) {}

  async notify(notification: NewNotification): Promise<void> {
    const now = this.clock();
    const row: NotificationRow = {
      id: crypto.randomUUID(),
      user_id: notification.userId,
      kind: notification.kind,
      title: notification.title,
      content: notification.content,
      payload: JSON.stringify(notification.payload),
      created_at: now,
      read_at: null,
    };
    await this.db.insertInto("notifications").values(row).execute();
    const record = notificationRecord(row);
    this.hub.push(notification.userId, record);
    this.hub.push(notification.userId, {
      type: EVENT_TYPES[notification.kind],
      event_id: crypto.randomUUID(),
      created_at: now,
      data: { notification_id: row.id, ...notification.payload },
    });
  }

  async notifyAll(notifications: NewNotification[]): Promise<void> {
    for (const notification of notifications) await this.notify(notification);
  }
}
