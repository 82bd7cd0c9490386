import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { call, expectOk } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

describe("assistant trace reports", () => {
  const { server, users: [owner, stranger] } = useService({ users: 2 });


  const storedPayload = async (attemptId: string) =>
    JSON.parse((await server.ctx.db.selectFrom("intent_attempts").select("payload").where("id", "=", attemptId).executeTakeFirstOrThrow()).payload) as Record<string, unknown>;

  test("each report gets a new attempt id in the session sent; the parent is kept only when it is the user's own", async () => {
    const first = await expectOk(server, "POST", "/ai/intent-attempts", { token: owner.token, body: { session_id: "chat-1", final_status: "pending", parent_attempt_id: null } });
    assert.equal(first.session_id, "chat-1");
    const second = await expectOk(server, "POST", "/ai/intent-attempts", { token: owner.token, body: { session_id: "chat-1", parent_attempt_id: first.attempt_id } });
    assert.equal(second.session_id, "chat-1");
    assert.notEqual(second.attempt_id, first.attempt_id);
    assert.equal((await storedPayload(second.attempt_id)).parent_attempt_id, first.attempt_id);

    for (const parent of [first.attempt_id, "00000000-0000-4000-8000-000000000000", 42]) {
      const foreign = await expectOk(server, "POST", "/ai/intent-attempts", { token: stranger.token, body: { session_id: "chat-2", parent_attempt_id: parent } });
      assert.equal((await storedPayload(foreign.attempt_id)).parent_attempt_id, null, String(parent));
      const row = await server.ctx.db.selectFrom("intent_attempts").select("user_id").where("id", "=", foreign.attempt_id).executeTakeFirstOrThrow();
      assert.equal(row.user_id, stranger.id);
    }
  });

  test("bodies are JSON objects of at most 256 KB", async () => {
    const cases: Array<[string, unknown, number]> = [
      ["an array", [{ session_id: "s" }], 400],
      ["a session id that is not text", { session_id: 7 }, 400],
      ["over 256 KB", { session_id: "s", ai_draft: { ai_summary: "长".repeat(90_000) } }, 413],
    ];
    for (const [name, body, status] of cases) {
      const answer = await call(server, "POST", "/ai/intent-attempts", { token: owner.token, body });
      assert.equal(answer.status, status, name);
    }
  });
});
