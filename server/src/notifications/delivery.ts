import type { FastifyBaseLogger } from "fastify";
import type { Database } from "../db/database.js";
import { friendRequestEnvelope } from "../friends/request-push.js";
import type { SocketHub } from "./hub.js";
import { notificationEnvelope, notificationRecord } from "./notifier.js";
import type { PushMessage } from "./push-bus.js";

/**
 * Delivers what the push bus hears to the sockets of this process: a notification is read from
 * the database and sent as its record and its event envelope, a friend request as an event
 * envelope carrying the request; a session that ended closes its sockets. Messages are handled one after another, so a user's pushes keep their order.
 */
export class PushDelivery {
  private queue: Promise<void> = Promise.resolve();

  constructor(
    private readonly db: Database,
    private readonly hub: SocketHub,
    private readonly log: FastifyBaseLogger,
  ) {}

  readonly receive = (message: PushMessage): void => {
    this.queue = this.queue
      .then(() => this.deliver(message))
      .catch((error: unknown) => this.log.warn({ err: error }, "[push] a push could not be delivered"));
  };

  /** Resolves once everything received so far is delivered. */
  settled(): Promise<void> {
    return this.queue;
  }

  private async deliver(message: PushMessage): Promise<void> {
    if (message.type === "session-ended") {
      this.hub.closeSession(message.session_id);
      return;
    }
    // Most processes hold no socket of the user and need not read anything.
    if (!this.hub.holds(message.user_id)) return;
    if (message.type === "friend-request") {
      const envelope = await friendRequestEnvelope(this.db, message);
      if (envelope) this.hub.push(message.user_id, envelope);
      return;
    }
    const row = await this.db.selectFrom("notifications").selectAll().where("id", "=", message.notification_id).executeTakeFirst();
    if (!row || row.user_id !== message.user_id) return;
    this.hub.push(row.user_id, notificationRecord(row));
    this.hub.push(row.user_id, notificationEnvelope(row, message.event_id));
  }
}
