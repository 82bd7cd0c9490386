// config.ts reads these settings through loadLimits; the error class is only used when a value is wrong.
import { ConfigError } from "../config.js";

/**
 * Which peer addresses are proxies whose X-Forwarded-For is believed: false (none; the socket's
 * address counts), a number of proxy hops in front of the service, or a list of proxy addresses
 * and subnets.
 */
export type TrustProxy = false | number | string[];

/** Bounds on what open routes and sign-in may be asked for; the rates are per fixed minute. */
export interface LimitsConfig {
  trustProxy: TrustProxy;
  /** Analytics rows older than this are pruned. */
  analyticsRetentionDays: number;
  /** At most this many analytics rows are kept; the oldest go first. */
  analyticsMaxRows: number;
  /** Analytics posts per minute from one address (anonymous) or one user (signed in). */
  eventsPerMinute: number;
  /** Trace reports per minute from one user. */
  tracesPerMinute: number;
  /** WeChat QR logins started per minute from one address. */
  wechatLoginsPerMinute: number;
  /** Verification codes per day asked from one address, whatever device id the client sends. */
  codesPerAddressDaily: number;
}

export const DEFAULT_LIMITS: LimitsConfig = {
  trustProxy: false,
  analyticsRetentionDays: 90,
  analyticsMaxRows: 1_000_000,
  eventsPerMinute: 240,
  tracesPerMinute: 120,
  wechatLoginsPerMinute: 30,
  codesPerAddressDaily: 100,
};

function positiveWhole(env: NodeJS.ProcessEnv, name: string, fallback: number): number {
  const text = env[name]?.trim();
  if (!text) return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1) throw new ConfigError(`${name} must be a positive whole number, got "${text}"`);
  return value;
}

const ADDRESS = /^[0-9a-fA-F.:]+(\/\d{1,3})?$/;

function readTrustProxy(text: string | undefined): TrustProxy {
  const value = text?.trim() ?? "";
  if (value === "" || value === "0" || value === "false") return false;
  if (/^\d+$/.test(value)) return Number(value);
  const addresses = value.split(",").map((item) => item.trim()).filter((item) => item.length > 0);
  const wrong = addresses.find((item) => !ADDRESS.test(item));
  if (wrong !== undefined) {
    throw new ConfigError(`QUORVEL_TRUST_PROXY must be a number of proxy hops or proxy addresses and subnets, got "${wrong}"`);
  }
  return addresses;
}

export function loadLimits(env: NodeJS.ProcessEnv = process.env): LimitsConfig {
  return {
    ...DEFAULT_LIMITS,
    trustProxy: readTrustProxy(env.QUORVEL_TRUST_PROXY),
    analyticsRetentionDays: positiveWhole(env, "QUORVEL_ANALYTICS_RETENTION_DAYS", DEFAULT_LIMITS.analyticsRetentionDays),
    analyticsMaxRows: positiveWhole(env, "QUORVEL_ANALYTICS_MAX_ROWS", DEFAULT_LIMITS.analyticsMaxRows),
    codesPerAddressDaily: positiveWhole(env, "QUORVEL_CODES_PER_ADDRESS_DAILY", DEFAULT_LIMITS.codesPerAddressDaily),
  };
}
