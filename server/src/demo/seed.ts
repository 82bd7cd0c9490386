import type { FastifyInstance } from "fastify";
import { findOrCreateUser } from "../accounts/users.js";
import { ConfigError } from "../config.js";
import type { AppContext } from "../context.js";
import { instantOf, localDay } from "../todos/repeat/zoned-time.js";
import { DEMO_ACCOUNT, DEMO_FRIEND } from "./accounts.js";
import {
  DEMO_GROUPS,
  DEMO_MEMOS,
  DEMO_TODOS,
  SHARED_BY_DEMO,
  SHARED_BY_FRIEND,
  type GroupKey,
  type PlannedTodo,
  type When,
} from "./plan.js";
import { serviceCaller, type ServiceCall } from "./service-calls.js";

export interface DemoSeedResult {
  /** False when the demo account already had its data. */
  seeded: boolean;
  userId: string;
  friendId: string;
}

interface Member {
  id: string;
  call: ServiceCall;
}

/** Turns a plan's (days from today, hour, minute) into Unix seconds in the zone. */
export function timeOf(today: number, zone: string, [days, hour, minute]: When): number {
  return instantOf(today + days, hour, minute, 0, zone);
}

function todoBody(todo: Omit<PlannedTodo, "group">, today: number, zone: string, groupId: string | null, participants: string[] = []) {
  const startAt = timeOf(today, zone, todo.start);
  return {
    name: todo.name,
    priority: todo.priority,
    source: "manual",
    start_at: startAt,
    due_at: timeOf(today, zone, todo.due),
    ...(todo.notes ? { description: todo.notes } : {}),
    ...(todo.state === "blocked" ? { manual_status: "blocked" } : {}),
    ...(todo.subtasks ? { subtasks: todo.subtasks.map(([name, completed]) => ({ name, completed })) } : {}),
    ...(todo.repeat ? { repeat_rule: todo.repeat } : {}),
    ...(todo.remindBefore !== undefined ? { reminder: { method: "app", remind_at: startAt - todo.remindBefore * 60 } } : {}),
    ...(groupId ? { group_id: groupId } : {}),
    ...(participants.length > 0 ? { participant_user_ids: participants } : {}),
  };
}

async function createTodo(member: Member, body: ReturnType<typeof todoBody>, done: boolean): Promise<string> {
  const { id } = await member.call<{ id: string }>("POST", "/todos", body);
  if (done) await member.call("POST", `/todos/${id}/complete`);
  return id;
}

/** Runs `work` with a session of the user that ends when the work does. */
async function asMember<T>(app: FastifyInstance, ctx: AppContext, userId: string, work: (member: Member) => Promise<T>): Promise<T> {
  const { token, session } = await ctx.sessions.create(userId);
  try {
    return await work({ id: userId, call: serviceCaller(app, token) });
  } finally {
    await ctx.sessions.revoke(session.id);
  }
}

async function hasAnyTodo(member: Member): Promise<boolean> {
  for (const scope of ["all", "deleted"]) {
    const page = await member.call<{ total: number }>("GET", `/todos?scope=${scope}&page=1&page_size=1`);
    if (page.total > 0) return true;
  }
  return false;
}

/** The four groups; the account's default group becomes the first, so no empty group is left on the board. */
async function groupIds(member: Member): Promise<Record<GroupKey, string>> {
  const existing = await member.call<{ items: { id: string; name: string; is_default: boolean }[] }>("GET", "/todo-groups?page=1&page_size=100");
  const names = Object.values(DEMO_GROUPS);
  const unnamedDefault = existing.items.find((group) => group.is_default && !names.includes(group.name));
  const ids = {} as Record<GroupKey, string>;
  for (const key of Object.keys(DEMO_GROUPS) as GroupKey[]) {
    const name = DEMO_GROUPS[key];
    const found = existing.items.find((group) => group.name === name);
    if (found) ids[key] = found.id;
    else if (key === "work" && unnamedDefault) ids[key] = (await member.call<{ id: string }>("PATCH", `/todo-groups/${unnamedDefault.id}`, { name })).id;
    else ids[key] = (await member.call<{ id: string }>("POST", "/todo-groups", { name })).id;
  }
  return ids;
}

/**
 * Gives the demo account a realistic fortnight around today: to-dos in four groups, repeating
 * ones, overdue and completed ones, memos, and two to-dos shared with a second demo account, one
 * with a reminder from it waiting. Runs once: an account that already has to-dos is left as it is.
 * Development only; a production service refuses it.
 */
export async function seedDemo(app: FastifyInstance, ctx: AppContext): Promise<DemoSeedResult> {
  if (ctx.config.mode !== "development") {
    throw new ConfigError("the demo accounts are refused in production mode");
  }
  const { user } = await findOrCreateUser(ctx.db, ctx.clock, DEMO_ACCOUNT.phone);
  const { user: friendUser } = await findOrCreateUser(ctx.db, ctx.clock, DEMO_FRIEND.phone);
  const result = { seeded: false, userId: user.id, friendId: friendUser.id };
  const zone = user.timezone;
  const today = localDay(ctx.clock(), zone);

  return asMember(app, ctx, user.id, async (demo) => {
    if (await hasAnyTodo(demo)) return result;
    return asMember(app, ctx, friendUser.id, async (friend) => {
      await demo.call("PATCH", "/me", { nickname: DEMO_ACCOUNT.nickname });
      await friend.call("PATCH", "/me", { nickname: DEMO_FRIEND.nickname });
      const request = await friend.call<{ id: string }>("POST", "/friend-requests", { to_user_id: demo.id, message: "一起推进项目吧" });
      await demo.call("POST", `/friend-requests/${request.id}/accept`);
      const groups = await groupIds(demo);

      // New to-dos go to the top of the board, so the plan is created from its end.
      const shared = await createTodo(demo, todoBody(SHARED_BY_DEMO, today, zone, groups[SHARED_BY_DEMO.group], [friend.id]), false);
      await friend.call("POST", `/todos/${shared}/complete`);
      for (const todo of [...DEMO_TODOS].reverse()) {
        await createTodo(demo, todoBody(todo, today, zone, groups[todo.group]), todo.state === "done");
      }
      const review = await createTodo(friend, todoBody(SHARED_BY_FRIEND, today, zone, null, [demo.id]), false);
      await friend.call("POST", `/todos/${review}/participants/${demo.id}/reminders`);

      for (const memo of [...DEMO_MEMOS].reverse()) {
        await demo.call("POST", "/memos", { title: memo.title, content: memo.content, source: memo.source, source_key: memo.sourceKey });
      }
      return { ...result, seeded: true };
    });
  });
}

/** The start line that tells a developer how to sign in to the demo account. */
export function demoAccountLine(fixedCode: string | null): string {
  const code = fixedCode ? `验证码 ${fixedCode}` : "在登录页点「获取验证码」，验证码会显示在这里";
  return `演示账号 ${DEMO_ACCOUNT.phone} · ${code}`;
}
