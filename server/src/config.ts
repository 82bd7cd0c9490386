import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { loadLimits, type LimitsConfig } from "./limits/settings.js";
import { loadLogSettings, type LogSettings } from "./logging/settings.js";
import type { WechatAppConfig } from "./wechat/provider.js";

export type ServerMode = "development" | "production";

export type DatabaseConfig =
  | { kind: "sqlite"; file: string }
  | { kind: "postgres"; url: string };

export interface ServerConfig {
  host: string;
  port: number;
  mode: ServerMode;
  database: DatabaseConfig;
  /** Fixed verification code for automated tests; never allowed in production. */
  testCode: string | null;
  /** Where production deployments deliver verification codes (HTTP POST of {phone, code, scene}). */
  smsWebhookUrl: string | null;
  /** The real WeChat login; without it development mode serves its own authorisation page. */
  wechat: WechatAppConfig | null;
  /** Browser origins allowed to call the service besides the app's own and the loopback hosts. */
  corsOrigins: string[];
  /** Format and level of the log; absent: JSON records at info level. */
  log?: LogSettings;
  /** Seed the demo accounts at start (development only). */
  demo?: boolean;
  /** The assistant's model and per-user limits; absent means the offline responder with default limits. */
  ai?: AiConfig;
  /** Bounds of open routes and sign-in, analytics retention, trusted proxies; absent means the defaults. */
  limits?: LimitsConfig;
}

/** An OpenAI-compatible chat-completion endpoint the service forwards to with its own key. */
export interface AiUpstreamConfig {
  baseUrl: string;
  apiKey: string | null;
  model: string;
}

export interface AiLimitsConfig {
  /** Chat completions one user may have running at once. */
  maxConcurrentCalls: number;
  /** Chat completions one user may start per day (UTC+8 calendar day). */
  dailyCalls: number;
  /** Tokens (prompt and completion) one user may use per day; a call that crosses it still finishes. */
  dailyTokens: number;
  connectTimeoutMs: number;
  firstByteTimeoutMs: number;
  idleTimeoutMs: number;
}

export interface AiConfig {
  /** Null: the built-in offline responder answers every agent. */
  upstream: AiUpstreamConfig | null;
  limits: AiLimitsConfig;
}

export const DEFAULT_AI_LIMITS: AiLimitsConfig = {
  maxConcurrentCalls: 4,
  dailyCalls: 1000,
  dailyTokens: 2_000_000,
  connectTimeoutMs: 10_000,
  firstByteTimeoutMs: 30_000,
  idleTimeoutMs: 30_000,
};

export class ConfigError extends Error {
  override name = "ConfigError";
}

const APP_IDENTIFIER = "com.orvan.quorvel.tandrel";

/** The per-user data folder the desktop app uses too, so a local service keeps its data beside the app's. */
export function defaultDatabaseFile(env: NodeJS.ProcessEnv = process.env): string {
  const dataHome = env.XDG_DATA_HOME?.trim() || path.join(os.homedir(), ".local", "share");
  return path.join(dataHome, APP_IDENTIFIER, "server", "quorvel.sqlite");
}

export function loadConfig(env: NodeJS.ProcessEnv = process.env): ServerConfig {
  const mode = (env.QUORVEL_SERVER_MODE?.trim() || "development") as ServerMode;
  if (mode !== "development" && mode !== "production") {
    throw new ConfigError(`QUORVEL_SERVER_MODE must be "development" or "production", got "${mode}"`);
  }
  const portText = env.QUORVEL_SERVER_PORT?.trim() || "3000";
  const port = Number(portText);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new ConfigError(`QUORVEL_SERVER_PORT must be a port number, got "${portText}"`);
  }
  const databaseUrl = env.QUORVEL_DATABASE_URL?.trim();
  const database: DatabaseConfig = databaseUrl
    ? { kind: "postgres", url: databaseUrl }
    : { kind: "sqlite", file: env.QUORVEL_DB?.trim() || defaultDatabaseFile(env) };

  const testCode = env.QUORVEL_TEST_CODE?.trim() || null;
  if (testCode !== null && !/^\d{6}$/.test(testCode)) {
    throw new ConfigError("QUORVEL_TEST_CODE must be six digits");
  }
  const smsWebhookUrl = env.QUORVEL_SMS_WEBHOOK_URL?.trim() || null;
  const demoText = env.QUORVEL_DEMO?.trim() || "0";
  if (demoText !== "0" && demoText !== "1") throw new ConfigError(`QUORVEL_DEMO must be "1" or "0", got "${demoText}"`);
  const wechat = loadWechatConfig(env);
  const corsOrigins = (env.QUORVEL_CORS_ORIGINS ?? "")
    .split(",")
    .map((origin) => origin.trim())
    .filter((origin) => origin.length > 0);
  const config: ServerConfig = {
    host: env.QUORVEL_SERVER_HOST?.trim() || "127.0.0.1",
    port,
    mode,
    database,
    testCode,
    smsWebhookUrl,
    wechat,
    corsOrigins,
    log: loadLogSettings(env, mode, process.stdout.isTTY === true),
    demo: demoText === "1",
    ai: loadAiConfig(env),
    limits: loadLimits(env),
  };
  checkProductionSafety(config);
  return config;
}

/** A production service must never accept a known code nor print codes to its log. */
export function checkProductionSafety(config: ServerConfig): void {
  if (config.mode !== "production") return;
  if (config.demo === true) {
    throw new ConfigError("QUORVEL_DEMO is refused in production mode: the demo accounts sign in with development codes");
  }
  if (config.testCode !== null) {
    throw new ConfigError("QUORVEL_TEST_CODE is refused in production mode");
  }
  if (config.smsWebhookUrl === null) {
    throw new ConfigError("production mode needs QUORVEL_SMS_WEBHOOK_URL to deliver verification codes");
  }
  if (config.wechat === null) {
    throw new ConfigError(
      "production mode needs QUORVEL_WECHAT_APP_ID, QUORVEL_WECHAT_APP_SECRET and QUORVEL_WECHAT_REDIRECT_URL for WeChat login",
    );
  }
}

const WECHAT_VARIABLES = ["QUORVEL_WECHAT_APP_ID", "QUORVEL_WECHAT_APP_SECRET", "QUORVEL_WECHAT_REDIRECT_URL"] as const;

/** All three settings or none: half a configuration is a mistake, not a request for the development page. */
function loadWechatConfig(env: NodeJS.ProcessEnv): WechatAppConfig | null {
  const [appId, appSecret, redirectUrl] = WECHAT_VARIABLES.map((name) => env[name]?.trim() ?? "");
  const given = [appId, appSecret, redirectUrl].filter((value) => value.length > 0).length;
  if (given === 0) return null;
  if (given < WECHAT_VARIABLES.length) {
    throw new ConfigError(`WeChat login needs all of ${WECHAT_VARIABLES.join(", ")}`);
  }
  if (!/^https:\/\/[^\s]+$/.test(redirectUrl)) {
    throw new ConfigError("QUORVEL_WECHAT_REDIRECT_URL must be an https address");
  }
  return { appId, appSecret, redirectUrl };
}

function positiveInteger(env: NodeJS.ProcessEnv, name: string, fallback: number): number {
  const text = env[name]?.trim();
  if (!text) return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1) throw new ConfigError(`${name} must be a positive whole number, got "${text}"`);
  return value;
}

function isLoopbackHost(hostname: string): boolean {
  return hostname === "localhost" || hostname === "[::1]" || /^127\.\d+\.\d+\.\d+$/.test(hostname);
}

/** The model settings: base URL and model together, a key from the variable or a file, never both. */
export function loadAiConfig(env: NodeJS.ProcessEnv = process.env): AiConfig {
  const limits: AiLimitsConfig = {
    maxConcurrentCalls: positiveInteger(env, "QUORVEL_AI_MAX_CONCURRENT", DEFAULT_AI_LIMITS.maxConcurrentCalls),
    dailyCalls: positiveInteger(env, "QUORVEL_AI_DAILY_CALLS", DEFAULT_AI_LIMITS.dailyCalls),
    dailyTokens: positiveInteger(env, "QUORVEL_AI_DAILY_TOKENS", DEFAULT_AI_LIMITS.dailyTokens),
    connectTimeoutMs: positiveInteger(env, "QUORVEL_AI_CONNECT_TIMEOUT_MS", DEFAULT_AI_LIMITS.connectTimeoutMs),
    firstByteTimeoutMs: positiveInteger(env, "QUORVEL_AI_FIRST_BYTE_TIMEOUT_MS", DEFAULT_AI_LIMITS.firstByteTimeoutMs),
    idleTimeoutMs: positiveInteger(env, "QUORVEL_AI_IDLE_TIMEOUT_MS", DEFAULT_AI_LIMITS.idleTimeoutMs),
  };
  const baseUrl = env.QUORVEL_AI_BASE_URL?.trim().replace(/\/+$/, "") ?? "";
  const model = env.QUORVEL_AI_MODEL?.trim() ?? "";
  const inlineKey = env.QUORVEL_AI_API_KEY?.trim() ?? "";
  const keyFile = env.QUORVEL_AI_API_KEY_FILE?.trim() ?? "";
  if (inlineKey && keyFile) throw new ConfigError("give QUORVEL_AI_API_KEY or QUORVEL_AI_API_KEY_FILE, not both");
  let apiKey: string | null = inlineKey || null;
  if (keyFile) {
    try {
      apiKey = fs.readFileSync(keyFile, "utf8").trim() || null;
    } catch {
      throw new ConfigError(`QUORVEL_AI_API_KEY_FILE cannot be read: ${keyFile}`);
    }
    if (apiKey === null) throw new ConfigError(`QUORVEL_AI_API_KEY_FILE is empty: ${keyFile}`);
  }
  if (!baseUrl && !model) {
    if (apiKey !== null) throw new ConfigError("an AI key needs QUORVEL_AI_BASE_URL and QUORVEL_AI_MODEL");
    return { upstream: null, limits };
  }
  if (!baseUrl || !model) throw new ConfigError("the AI model needs both QUORVEL_AI_BASE_URL and QUORVEL_AI_MODEL");
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    throw new ConfigError("QUORVEL_AI_BASE_URL must be an http or https address");
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") {
    throw new ConfigError("QUORVEL_AI_BASE_URL must be an http or https address");
  }
  // The key would cross the network in the clear.
  if (url.protocol === "http:" && apiKey !== null && !isLoopbackHost(url.hostname)) {
    throw new ConfigError("QUORVEL_AI_BASE_URL must use https when a key is sent to another host");
  }
  return { upstream: { baseUrl, apiKey, model }, limits };
}
