import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database, Executor } from "../db/database.js";
import type { NotificationRow } from "../db/schema.js";
import type { PushBus } from "./push-bus.js";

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

/** The event envelope pushed after a notification record; the page reloads what the event names. */
export function notificationEnvelope(row: NotificationRow, eventId: string) {
  return {
    type: EVENT_TYPES[row.kind as NotificationKind] ?? row.kind,
    event_id: eventId,
    created_at: row.created_at,
    data: { notification_id: row.id, ...(JSON.parse(row.payload) as Record<string, unknown>) },
  };
}

/**
 * Stores a notification for a user and publishes it, so that whichever service process holds
 * the user's sockets pushes the record and its event envelope there.
 */
export class Notifier {
  constructor(
    private readonly db: Database,
    private readonly pushes: PushBus,
    private readonly clock: Clock,
  ) {}

  async notify(notification: NewNotification): Promise<void> {
    await this.notifyAll([notification]);
  }

  async notifyAll(notifications: NewNotification[]): Promise<void> {
    await this.publish(await this.store(this.db, notifications));
  }

  /**
   * Writes the notifications with `db`, which may be the transaction of the change they announce,
   * so the change and its notices commit together. Publish the rows once that has committed.
   */
  async store(db: Executor, notifications: NewNotification[]): Promise<NotificationRow[]> {
    const now = this.clock();
    const rows = notifications.map(
      (notification): NotificationRow => ({
        id: crypto.randomUUID(),
        user_id: notification.userId,
        kind: notification.kind,
        title: notification.title,
        content: notification.content,
        payload: JSON.stringify(notification.payload),
        created_at: now,
        read_at: null,
      }),
    );
    if (rows.length > 0) await db.insertInto("notifications").values(rows).execute();
    return rows;
  }

  /** Tells the processes holding the users' sockets about rows already committed. */
  async publish(rows: NotificationRow[]): Promise<void> {
    for (const row of rows) {
      await this.pushes.publish({ type: "notification", user_id: row.user_id, notification_id: row.id, event_id: crypto.randomUUID() });
    }
  }
}
