import { after, before } from "node:test";
import { signIn, startServer, type StartOptions, type TestServer, type TestUser } from "./server.js";

export interface ServiceForTests {
  /** The started service (set once the suite's before hook ran). */
  server: TestServer;
  /** Accounts signed in at start, each with its own phone and token. */
  users: TestUser[];
}

/**
 * A started service with signed-in users for the enclosing describe block: started before its
 * tests, closed after them. Read `server` and `users` inside tests and hooks, not at definition.
 */
export function useService(options: StartOptions & { users?: number } = {}): ServiceForTests {
  const { users: count = 1, ...start } = options;
  const service = { users: [] } as unknown as ServiceForTests;
  before(async () => {
    service.server = await startServer(start);
    for (let index = 0; index < count; index++) service.users.push(await signIn(service.server));
  });
  after(() => service.server?.close());
  return service;
}
