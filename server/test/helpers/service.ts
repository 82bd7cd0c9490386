import { after, before } from "node:test";
import { signIn, startServer, type StartOptions, type TestServer, type TestUser } from "./server.js";

/** Stands for an object made later (in a before hook): reading it earlier is a mistake in the test. */
function later<T extends object>(what: string): { value: T; set(real: T): void } {
  let real: T | null = null;
  const value = new Proxy({} as T, {
    get(_target, key) {
      if (real === null) throw new Error(`${what} is read before the suite started`);
      return Reflect.get(real, key);
    },
    has: (_target, key) => real !== null && Reflect.has(real, key),
  });
  return { value, set: (made) => (real = made) };
}

export interface ServiceForTests {
  /** The service started for the enclosing describe block. */
  server: TestServer;
  /** Accounts signed in at start, each with its own phone and token. */
  users: TestUser[];
}

/**
 * A started service with signed-in users for the enclosing describe block: started before its
 * tests, closed after them. The answers may be named at definition (`const { server, users:
 * [owner, friend] } = useService({ users: 2 })`) and are read inside tests and hooks.
 */
export function useService(options: StartOptions & { users?: number } = {}): ServiceForTests {
  const { users: count = 1, ...start } = options;
  const server = later<TestServer>("the service");
  const users = Array.from({ length: count }, (_, index) => later<TestUser>(`user ${index + 1}`));
  let started: TestServer | null = null;
  before(async () => {
    started = await startServer(start);
    server.set(started);
    for (const user of users) user.set(await signIn(started));
  });
  after(() => started?.close());
  return { server: server.value, users: users.map((user) => user.value) };
}
