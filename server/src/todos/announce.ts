import type { UserRow, TodoRow } from "../db/schema.js";
import type { AppContext } from "../context.js";
import type { NewNotification, NotificationKind } from "../notifications/notifier.js";
import { participantIds } from "./participant-store.js";

export function displayName(user: Pick<UserRow, "nickname" | "phone">): string {
  const nickname = user.nickname.trim();
  if (nickname) return nickname;
  return user.phone ? `用户${user.phone.slice(-4)}` : "用户";
}

const TEXTS: Record<NotificationKind, { title: string; content: (actor: string, todo: string) => string }> = {
  todo_participant_added: { title: "你被加入了任务", content: (actor, todo) => `${actor}将你加入任务「${todo}」` },
  todo_participant_removed: { title: "你被移出了任务", content: (actor, todo) => `${actor}将你从任务「${todo}」的参与人中移除` },
  todo_participant_nudge: { title: "任务提醒", content: (actor, todo) => `${actor}提醒你不要忘记任务「${todo}」` },
  todo_updated: { title: "任务已更新", content: (actor, todo) => `${actor}更新了任务「${todo}」` },
};

/** The notice one user gets about a change `actor` made to a shared to-do. */
export function collaborationNotification(kind: NotificationKind, userId: string, todo: TodoRow, actor: UserRow): NewNotification {
  const actorName = displayName(actor);
  return {
    userId,
    kind,
    title: TEXTS[kind].title,
    content: TEXTS[kind].content(actorName, todo.name),
    payload: {
      todo_id: todo.id,
      todo_title: todo.name,
      priority: todo.priority,
      actor_id: actor.id,
      actor_name: actorName,
    },
  };
}

export async function announceParticipantChanges(
  ctx: AppContext,
  todo: TodoRow,
  actor: UserRow,
  change: { added: string[]; removed: string[] },
): Promise<void> {
  await ctx.notifier.notifyAll([
    ...change.added.map((userId) => collaborationNotification("todo_participant_added", userId, todo, actor)),
    ...change.removed.map((userId) => collaborationNotification("todo_participant_removed", userId, todo, actor)),
  ]);
}

export async function announceNudge(ctx: AppContext, todo: TodoRow, actor: UserRow, userId: string): Promise<void> {
  await ctx.notifier.notify(collaborationNotification("todo_participant_nudge", userId, todo, actor));
}

/** Tells everyone else who shares the to-do that it changed. */
export async function announceUpdate(ctx: AppContext, todo: TodoRow, actor: UserRow): Promise<void> {
  const members = [todo.user_id, ...(await participantIds(ctx.db, todo.id))];
  const others = members.filter((id) => id !== actor.id);
  if (members.length < 2) return;
  await ctx.notifier.notifyAll(others.map((userId) => collaborationNotification("todo_updated", userId, todo, actor)));
}

/** Tells the owner that a participant left the to-do; the board's update event makes the page reload it. */
export async function announceLeave(ctx: AppContext, todo: TodoRow, participant: UserRow): Promise<void> {
  const base = collaborationNotification("todo_updated", todo.user_id, todo, participant);
  await ctx.notifier.notify({
    ...base,
    title: "参与人已退出任务",
    content: `${displayName(participant)}退出了任务「${todo.name}」`,
    payload: { ...base.payload, change: "participant_left" },
  });
}
