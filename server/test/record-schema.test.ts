import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { buildRecord } from "../src/todos/record.js";
import Fastify from "fastify";
import { ok } from "../src/http/envelope.js";
import { subtaskSchema, todoResponse, todoSchema } from "../src/todos/record-schema.js";
import { expectOk } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

const keys = (value: object) => Object.keys(value).sort();

describe("a to-do answer holds exactly the record's fields", () => {
  const { server, users } = useService({ users: 2 });

  async function sharedRepeating() {
    const [owner, friend] = users;
    return expectOk(server, "POST", "/todos", {
      token: owner.token,
      body: {
        name: "字段",
        description: "说明",
        start_at: server.clock.now + 3600,
        reminder: { method: "app", remind_at: server.clock.now },
        repeat_rule: { repeat_type: "daily" },
        subtasks: [{ name: "一步" }],
        participant_user_ids: [friend.id],
      },
    });
  }

  test("the record made by record.ts and the answer schema name the same fields, nested ones too", async () => {
    const answer = await sharedRepeating();
    const row = await server.ctx.db.selectFrom("todos").selectAll().where("id", "=", answer.id).executeTakeFirstOrThrow();
    const record = await buildRecord(server.ctx.db, users[0].id, server.clock.now, row);
    assert.deepEqual(keys(record), keys(todoSchema.properties));
    assert.deepEqual(keys(record.next_repeat_occurrence!), keys(todoSchema.properties));
    assert.deepEqual(keys(record.subtasks[0]), keys(subtaskSchema.properties));
    assert.deepEqual(keys(answer), keys(record));
    assert.deepEqual(keys(answer.participants[0]), keys(record.participants[0]));
    assert.deepEqual(answer, JSON.parse(JSON.stringify(record)));
  });

  test("a field a record gains by accident, at any depth, is not answered", async () => {
    const answer = await sharedRepeating();
    const row = await server.ctx.db.selectFrom("todos").selectAll().where("id", "=", answer.id).executeTakeFirstOrThrow();
    const record = await buildRecord(server.ctx.db, users[0].id, server.clock.now, row);
    const leaky = {
      ...record,
      phone: "13800000000",
      owner: { ...record.owner, phone: "13800000000" },
      participants: record.participants.map((item) => ({ ...item, token_hash: "hash" })),
      next_repeat_occurrence: { ...record.next_repeat_occurrence!, sort_order: 1 },
    };
    const app = Fastify();
    app.get("/leaky", { schema: { response: todoResponse } }, async () => ok(leaky));
    const served = (await app.inject({ method: "GET", url: "/leaky" })).json().data;
    await app.close();
    assert.deepEqual(served, JSON.parse(JSON.stringify(record)));
  });
});
