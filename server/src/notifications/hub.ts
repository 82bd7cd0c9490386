import type { WebSocket } from "ws";

interface Connection {
  socket: WebSocket;
  sessionId: string;
  /** When the session's token stops being valid (Unix seconds). */
  expiresAt: number;
}

/** Close codes the page tells apart: a session that ended must sign in again, a stopping service must not. */
export const SESSION_ENDED_CLOSE = 4001;
export const GOING_AWAY_CLOSE = 1001;

/** The open web sockets of each signed-in user of this process, so records can be pushed to all of that user's windows. */
export class SocketHub {
  private readonly connectionsByUser = new Map<string, Set<Connection>>();

  add(userId: string, session: { id: string; expires_at: number }, socket: WebSocket): void {
    let connections = this.connectionsByUser.get(userId);
    if (!connections) {
      connections = new Set();
      this.connectionsByUser.set(userId, connections);
    }
    const connection = { socket, sessionId: session.id, expiresAt: session.expires_at };
    connections.add(connection);
    socket.once("close", () => this.remove(userId, connection));
  }

  private remove(userId: string, connection: Connection): void {
    const connections = this.connectionsByUser.get(userId);
    if (!connections) return;
    connections.delete(connection);
    if (connections.size === 0) this.connectionsByUser.delete(userId);
  }

  /** Whether this process holds a socket of the user (others need not read what would be pushed). */
  holds(userId: string): boolean {
    return this.connectionsByUser.has(userId);
  }

  get size(): number {
    let count = 0;
    for (const connections of this.connectionsByUser.values()) count += connections.size;
    return count;
  }

  push(userId: string, message: unknown): void {
    const connections = this.connectionsByUser.get(userId);
    if (!connections) return;
    const text = JSON.stringify(message);
    for (const { socket } of connections) {
      if (socket.readyState === socket.OPEN) socket.send(text);
    }
  }

  private closeWhere(matches: (connection: Connection) => boolean, reason: string): void {
    for (const connections of this.connectionsByUser.values()) {
      for (const connection of connections) {
        if (matches(connection)) connection.socket.close(SESSION_ENDED_CLOSE, reason);
      }
    }
  }

  /** A revoked session must stop receiving pushes at once, not at the next reconnect. */
  closeSession(sessionId: string): void {
    this.closeWhere((connection) => connection.sessionId === sessionId, "session ended");
  }

  /** A session past its expiry ends its sockets too, as a signed-in request would be refused. */
  closeExpired(now: number): void {
    this.closeWhere((connection) => connection.expiresAt <= now, "session expired");
  }

  /** The service is stopping: pages reconnect, to another process when there is one. */
  closeAll(): void {
    for (const connections of this.connectionsByUser.values()) {
      for (const { socket } of connections) socket.close(GOING_AWAY_CLOSE, "server stopping");
    }
    this.connectionsByUser.clear();
  }
}
