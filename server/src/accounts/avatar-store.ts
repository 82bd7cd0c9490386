// Profile pictures: what counts as one, storing it under a random name, and reading it back.
import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import { badRequest } from "../http/envelope.js";
import { accountDb } from "./tables.js";

export const AVATAR_MAX_BYTES = 5 * 1024 * 1024;

/**
 * The image type of the bytes themselves (JPEG, PNG or WebP), or null. The file's name and the
 * type the client claims are ignored: a renamed SVG or HTML page must never be served as an image.
 */
export function imageTypeOf(data: Buffer): string | null {
  if (data.length >= 3 && data[0] === 0xff && data[1] === 0xd8 && data[2] === 0xff) return "image/jpeg";
  if (data.length >= 8 && data.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return "image/png";
  if (data.length >= 12 && data.subarray(0, 4).toString("latin1") === "RIFF" && data.subarray(8, 12).toString("latin1") === "WEBP") return "image/webp";
  return null;
}

export function checkAvatar(data: Buffer): string {
  if (data.length === 0) throw badRequest("AVATAR_REQUIRED");
  if (data.length > AVATAR_MAX_BYTES) throw badRequest("AVATAR_TOO_LARGE");
  const type = imageTypeOf(data);
  if (!type) throw badRequest("AVATAR_TYPE_UNSUPPORTED");
  return type;
}

const EXTENSIONS: Record<string, string> = { "image/jpeg": "jpg", "image/png": "png", "image/webp": "webp" };

/** Stores the picture as the user's only one and points the account at `urlOf(name)`. */
export async function saveAvatar(
  db: Database,
  clock: Clock,
  userId: string,
  data: Buffer,
  contentType: string,
  urlOf: (name: string) => string,
): Promise<string> {
  const name = `${crypto.randomBytes(16).toString("hex")}.${EXTENSIONS[contentType]}`;
  const url = urlOf(name);
  const now = clock();
  await accountDb(db).transaction().execute(async (trx) => {
    await trx.deleteFrom("avatars").where("user_id", "=", userId).execute();
    await trx
      .insertInto("avatars")
      .values({ name, user_id: userId, content_type: contentType, content: data.toString("base64"), created_at: now })
      .execute();
    await trx.updateTable("users").set({ avatar: url, updated_at: now }).where("id", "=", userId).execute();
  });
  return url;
}

export async function readAvatar(db: Database, name: string): Promise<{ contentType: string; data: Buffer } | null> {
  if (!/^[0-9a-f]{32}\.(jpg|png|webp)$/.test(name)) return null;
  const row = await accountDb(db).selectFrom("avatars").select(["content_type", "content"]).where("name", "=", name).executeTakeFirst();
  return row ? { contentType: row.content_type, data: Buffer.from(row.content, "base64") } : null;
}
