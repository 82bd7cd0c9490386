// A to-do joined through an invitation link is announced like a participant its owner added.
import type { AppContext } from "../context.js";
import type { UserRow } from "../db/schema.js";
import { announceParticipantChanges, announceUpdate } from "../todos/announce.js";
import type { Confirmed } from "./action-link-store.js";

export async function announceJoin(ctx: AppContext, confirmed: Confirmed, joiner: UserRow): Promise<void> {
  if (confirmed.todoId === null) return;
  const todo = await ctx.db.selectFrom("todos").selectAll().where("id", "=", confirmed.todoId).executeTakeFirst();
  const owner = await ctx.db.selectFrom("users").selectAll().where("id", "=", confirmed.creatorId).executeTakeFirst();
  if (!todo || !owner) return;
  await announceParticipantChanges(ctx, todo, owner, { added: [joiner.id], removed: [] });
  await announceUpdate(ctx, todo, joiner);
}
