import type { WebSocket } from "ws";

interface Connection {
  socket: WebSocket;
  sessionId: string;
}

/** The open web sockets of each signed-in user, so records can be pushed to all of that user's windows. */
export class SocketHub {
  private readonly connectionsByUser = new Map<string, Set<Connection>>();

  add(userId: string, sessionId: string, socket: WebSocket): void {
    let connections = this.connectionsByUser.get(userId);
    if (!connections) {
      connections = new Set();
      this.connectionsByUser.set(userId, connections);
    }
    const connection = { socket, sessionId };
    connections.add(connection);
    socket.once("close", () => this.remove(userId, connection));
  }

  private remove(userId: string, connection: Connection): void {
    const connections = this.connectionsByUser.get(userId);
    if (!connections) return;
    connections.delete(connection);
    if (connections.size === 0) this.connectionsByUser.delete(userId);
  }

  push(userId: string, message: unknown): void {
    const connections = this.connectionsByUser.get(userId);
    if (!connections) return;
    const text = JSON.stringify(message);
    for (const { socket } of connections) {
      if (socket.readyState === socket.OPEN) socket.send(text);
    }
  }

  /** A revoked session must stop receiving pushes at once, not at the next reconnect. */
  closeSession(sessionId: string): void {
    for (const connections of this.connectionsByUser.values()) {
      for (const connection of connections) {
        if (connection.sessionId === sessionId) connection.socket.close(4001, "session ended");
      }
    }
  }

  closeAll(): void {
    for (const connections of this.connectionsByUser.values()) {
      for (const { socket } of connections) socket.close(1001, "server stopping");
    }
    this.connectionsByUser.clear();
  }
}
