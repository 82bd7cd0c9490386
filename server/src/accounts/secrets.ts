import crypto from "node:crypto";

export function randomToken(): string {
  return crypto.randomBytes(32).toString("base64url");
}

/** Tokens and codes are stored only as hashes, so a copy of the database cannot sign anyone in. */
export function hashSecret(secret: string, salt = ""): string {
  return crypto.createHash("sha256").update(salt).update("\0").update(secret).digest("hex");
}

export function randomSixDigits(): string {
  return crypto.randomInt(0, 1_000_000).toString().padStart(6, "0");
}

export function sameHash(a: string, b: string): boolean {
  const left = Buffer.from(a, "hex");
  const right = Buffer.from(b, "hex");
  return left.length === right.length && crypto.timingSafeEqual(left, right);
}
