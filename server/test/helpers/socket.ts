import WebSocket from "ws";
import type { TestServer } from "./server.js";

export interface TestSocket {
  messages: any[];
  /** Resolves with the first message (already received or arriving) that matches. */
  waitFor(match: (message: any) => boolean, timeoutMs?: number): Promise<any>;
  onClose(listener: (code: number) => void): void;
  close(): void;
}

export function socketUrl(server: Pick<TestServer, "port">, token: string): string {
  return `ws://127.0.0.1:${server.port}/api/v1/ws?token=${encodeURIComponent(token)}`;
}

export async function openSocket(server: Pick<TestServer, "port">, token: string): Promise<TestSocket> {
  const socket = new WebSocket(socketUrl(server, token));
  const messages: any[] = [];
  const waiters: Array<{ match: (message: any) => boolean; resolve: (message: any) => void }> = [];
  socket.on("message", (data) => {
    const message = JSON.parse(String(data));
    messages.push(message);
    for (const waiter of [...waiters]) {
      if (waiter.match(message)) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(message);
      }
    }
  });
  const testSocket: TestSocket = {
    messages,
    waitFor(match, timeoutMs = 3000) {
      const found = messages.find(match);
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error("no matching socket message")), timeoutMs);
        waiters.push({
          match,
          resolve: (message) => {
            clearTimeout(timer);
            resolve(message);
          },
        });
      });
    },
    onClose: (listener) => socket.once("close", (code) => listener(code)),
    close: () => socket.close(),
  };
  await new Promise<void>((resolve, reject) => {
    socket.once("open", () => resolve());
    socket.once("error", reject);
  });
  // The service registers the socket before it says so; waiting avoids missing early pushes.
  await testSocket.waitFor((message) => message.type === "session.ready");
  return testSocket;
}
