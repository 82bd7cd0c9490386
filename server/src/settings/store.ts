import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";

export type SettingsColumn = "settings" | "task_board_settings";

/** Reads one of the user's JSON settings documents; absent means the defaults apply. */
export async function readSettings(db: Database, userId: string, column: SettingsColumn): Promise<Record<string, unknown>> {
  const row = await db.selectFrom("user_settings").select(column).where("user_id", "=", userId).executeTakeFirst();
  const text = row?.[column];
  return text ? (JSON.parse(text) as Record<string, unknown>) : {};
}

export async function writeSettings(
  db: Database,
  clock: Clock,
  userId: string,
  column: SettingsColumn,
  value: Record<string, unknown>,
): Promise<void> {
  const text = JSON.stringify(value);
  const now = clock();
  await db
    .insertInto("user_settings")
    .values({ user_id: userId, settings: null, task_board_settings: null, updated_at: now, [column]: text })
    .onConflict((conflict) => conflict.column("user_id").doUpdateSet({ [column]: text, updated_at: now }))
    .execute();
}
