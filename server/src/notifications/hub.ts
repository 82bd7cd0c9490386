import type { WebSocket } from "ws";

/** The open web sockets of each signed-in user, so records can be pushed to all of that user's windows. */
export class SocketHub {
  private readonly socketsByUser = new Map<string, Set<WebSocket>>();

  add(userId: string, socket: WebSocket): void {
    let sockets = this.socketsByUser.get(userId);
    if (!sockets) {
      sockets = new Set();
      this.socketsByUser.set(userId, sockets);
    }
    sockets.add(socket);
    socket.once("close", () => this.remove(userId, socket));
  }

  remove(userId: string, socket: WebSocket): void {
    const sockets = this.socketsByUser.get(userId);
    if (!sockets) return;
    sockets.delete(socket);
    if (sockets.size === 0) this.socketsByUser.delete(userId);
  }

  push(userId: string, message: unknown): void {
    const sockets = this.socketsByUser.get(userId);
    if (!sockets) return;
    const text = JSON.stringify(message);
    for (const socket of sockets) {
      if (socket.readyState === socket.OPEN) socket.send(text);
    }
  }

  closeAll(): void {
    for (const sockets of this.socketsByUser.values()) {
      for (const socket of sockets) socket.close(1001, "server stopping");
    }
    this.socketsByUser.clear();
  }
}
