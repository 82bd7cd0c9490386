// Deployment settings of friends and invitation links, read from the environment.
import { ConfigError } from "../config.js";

export interface FriendSettings {
  /** How long an invitation link stays valid. */
  actionLinkTtlHours: number;
  /** Phone-number searches one user may make per hour; bounds probing which numbers have accounts. */
  userSearchesPerHour: number;
}

export const DEFAULT_FRIEND_SETTINGS: FriendSettings = { actionLinkTtlHours: 72, userSearchesPerHour: 30 };

function positiveWhole(env: NodeJS.ProcessEnv, name: string, fallback: number): number {
  const text = env[name]?.trim();
  if (!text) return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1) throw new ConfigError(`${name} must be a positive whole number, got "${text}"`);
  return value;
}

export function loadFriendSettings(env: NodeJS.ProcessEnv = process.env): FriendSettings {
  return {
    actionLinkTtlHours: positiveWhole(env, "QUORVEL_ACTION_LINK_TTL_HOURS", DEFAULT_FRIEND_SETTINGS.actionLinkTtlHours),
    userSearchesPerHour: positiveWhole(env, "QUORVEL_USER_SEARCHES_PER_HOUR", DEFAULT_FRIEND_SETTINGS.userSearchesPerHour),
  };
}
