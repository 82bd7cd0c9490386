import type { FastifyBaseLogger } from "fastify";
import type { Sessions } from "./accounts/sessions.js";
import type { VerificationCodes } from "./accounts/verification.js";
import type { Clock } from "./clock.js";
import type { ServerConfig } from "./config.js";
import type { Database } from "./db/database.js";
import type { RateCounters } from "./limits/counters.js";
import type { LimitsConfig } from "./limits/settings.js";
import type { SocketHub } from "./notifications/hub.js";
import type { Notifier } from "./notifications/notifier.js";
import type { PushBus } from "./notifications/push-bus.js";
import type { WechatLogins } from "./wechat/login-sessions.js";
import type { WechatProvider } from "./wechat/provider.js";

/** What the route modules share: storage, time and the account and notification services. */
export interface AppContext {
  config: ServerConfig;
  db: Database;
  clock: Clock;
  log: FastifyBaseLogger;
  sessions: Sessions;
  codes: VerificationCodes;
  hub: SocketHub;
  notifier: Notifier;
  /** Reaches the sockets of every service process: pushes and ended sessions go through it. */
  pushes: PushBus;
  /** Draining: the process received SIGTERM and finishes what it runs, refusing to be counted ready. */
  lifecycle: { draining: boolean };
  wechat: { logins: WechatLogins; provider: WechatProvider };
  /** Per-window call counts kept in the database, and the bounds they are checked against. */
  counters: RateCounters;
  limits: LimitsConfig;
}
