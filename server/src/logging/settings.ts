// config.ts reads these settings through loadLogSettings; the error class is only used when a call fails.
import { ConfigError, type ServerMode } from "../config.js";

export type LogFormat = "pretty" | "json";
export const LOG_LEVELS = ["fatal", "error", "warn", "info", "debug", "trace"] as const;
export type LogLevel = (typeof LOG_LEVELS)[number];

export interface LogSettings {
  /** "pretty": short coloured lines for a person at a terminal; "json": one record per line. */
  format: LogFormat;
  /** "debug" adds one line per answered request. */
  level: LogLevel;
}

/**
 * QUORVEL_LOG_FORMAT and QUORVEL_LOG_LEVEL. Without a format, development writes pretty lines to a
 * terminal and JSON anywhere else (a file, a pipe read by another program); production writes JSON only.
 */
export function loadLogSettings(env: NodeJS.ProcessEnv, mode: ServerMode, toTerminal: boolean): LogSettings {
  const formatText = env.QUORVEL_LOG_FORMAT?.trim() || "";
  if (formatText !== "" && formatText !== "pretty" && formatText !== "json") {
    throw new ConfigError(`QUORVEL_LOG_FORMAT must be "pretty" or "json", got "${formatText}"`);
  }
  if (mode === "production" && formatText === "pretty") {
    throw new ConfigError("QUORVEL_LOG_FORMAT=pretty is refused in production mode, whose log is JSON");
  }
  const format: LogFormat = formatText === "" ? (mode === "development" && toTerminal ? "pretty" : "json") : formatText;
  const levelText = env.QUORVEL_LOG_LEVEL?.trim() || "info";
  if (!(LOG_LEVELS as readonly string[]).includes(levelText)) {
    throw new ConfigError(`QUORVEL_LOG_LEVEL must be one of ${LOG_LEVELS.join(", ")}, got "${levelText}"`);
  }
  return { format, level: levelText as LogLevel };
}
