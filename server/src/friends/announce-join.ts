// A to-do joined through an invitation link is announced like a participant its owner added:
// the joiner hears they were added, everyone else sharing the to-do that it changed.
import type { Executor } from "../db/database.js";
import type { UserRow } from "../db/schema.js";
import type { NewNotification } from "../notifications/notifier.js";
import { collaborationNotification } from "../todos/announce.js";
import { participantIds } from "../todos/participant-store.js";
import type { Confirmed } from "./action-link-store.js";

/** The notices of a confirmed link, read with `db` (the confirming transaction, joiner included). */
export async function joinNotifications(db: Executor, confirmed: Confirmed, joiner: UserRow): Promise<NewNotification[]> {
  const todo = confirmed.todo;
  if (todo === null) return [];
  const members = [todo.user_id, ...(await participantIds(db, todo.id))];
  return [
    collaborationNotification("todo_participant_added", joiner.id, todo, confirmed.creator),
    ...members.filter((id) => id !== joiner.id).map((id) => collaborationNotification("todo_updated", id, todo, joiner)),
  ];
}
