import type { Executor } from "../db/database.js";
import type { TodoRow } from "../db/schema.js";
import { forbidden, notFound } from "../http/envelope.js";

export type TodoRole = "owner" | "participant";

/**
 * What a user may do with a to-do: "view" and "edit" are open to its owner and participants,
 * "own" (delete, participants, order, occurrences, group) only to its owner. A to-do the user
 * cannot see answers as not found, so its existence is not revealed.
 */
export type TodoAccess = "view" | "edit" | "own";

export async function roleOf(db: Executor, userId: string, todo: TodoRow): Promise<TodoRole | null> {
  if (todo.user_id === userId) return "owner";
  const participant = await db
    .selectFrom("todo_participants")
    .select("user_id")
    .where("todo_id", "=", todo.id)
    .where("user_id", "=", userId)
    .executeTakeFirst();
  return participant ? "participant" : null;
}

export async function loadTodo(
  db: Executor,
  userId: string,
  todoId: string,
  access: TodoAccess,
): Promise<{ todo: TodoRow; role: TodoRole }> {
  const todo = await db
    .selectFrom("todos")
    .selectAll()
    .where("id", "=", todoId)
    .where("deleted_at", "is", null)
    .executeTakeFirst();
  const role = todo ? await roleOf(db, userId, todo) : null;
  if (!todo || !role) throw notFound("todo");
  if (access === "own" && role !== "owner") throw forbidden("only the owner may do this");
  return { todo, role };
}
