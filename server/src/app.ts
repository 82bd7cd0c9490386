import type { Writable } from "node:stream";
import websocket from "@fastify/websocket";
import Fastify, { type FastifyInstance } from "fastify";
import { LogCodeSender, WebhookCodeSender, type CodeSender } from "./accounts/sender.js";
import { Sessions } from "./accounts/sessions.js";
import { VerificationCodes } from "./accounts/verification.js";
import { systemClock, type Clock } from "./clock.js";
import { checkProductionSafety, ConfigError, type ServerConfig } from "./config.js";
import type { AppContext } from "./context.js";
import { openDatabase } from "./db/database.js";
import { migrate } from "./db/migrate.js";
import { authHook } from "./http/auth.js";
import { registerCors } from "./http/cors.js";
import { ServiceError, failureEnvelope } from "./http/envelope.js";
import { errorHandler } from "./http/errors.js";
import { parseJsonBody } from "./http/json-body.js";
import { validatorCompiler } from "./http/validation.js";
import { loggerOptions } from "./logging/logger.js";
import { GOING_AWAY_CLOSE, SocketHub } from "./notifications/hub.js";
import { PushDelivery } from "./notifications/delivery.js";
import { Notifier } from "./notifications/notifier.js";
import { PostgresPushBus, type ReconnectDelays } from "./notifications/postgres-push-bus.js";
import { LocalPushBus, type PushBus } from "./notifications/push-bus.js";
import { RateCounters } from "./limits/counters.js";
import { DEFAULT_LIMITS, type TrustProxy } from "./limits/settings.js";
import { schedulePruning } from "./maintenance.js";
import { registerRoutes } from "./routes.js";
import { WechatLogins } from "./wechat/login-sessions.js";
import { DevelopmentWechat, WechatOpenPlatform, type WechatProvider } from "./wechat/provider.js";

export interface AppOptions {
  config: ServerConfig;
  clock?: Clock;
  /** Where log lines go (standard output by default). */
  logStream?: Writable;
  /** Overrides the sender chosen from the configuration. */
  sender?: CodeSender;
  /** Overrides the WeChat provider chosen from the configuration. */
  wechatProvider?: WechatProvider;
  /** How often sockets of expired sessions are looked for and closed (15 s by default). */
  socketSweepMs?: number;
  /** Waits before listening for pushes again after the connection dropped (PostgreSQL only). */
  pushReconnect?: ReconnectDelays;
}

export const BODY_LIMIT_BYTES = 1024 * 1024;

export { maskedUrl } from "./logging/logger.js";

function chooseWechatProvider(config: ServerConfig): WechatProvider {
  return config.wechat ? new WechatOpenPlatform(config.wechat) : new DevelopmentWechat();
}

/** A number of hops trusts that many proxies nearest the service, as a list trusts the proxies it names. */
function trustProxyOption(trust: TrustProxy): boolean | string[] | ((address: string, hop: number) => boolean) {
  if (typeof trust === "number") return (_address, hop) => hop < trust;
  return trust;
}

export async function createApp(options: AppOptions): Promise<{ app: FastifyInstance; ctx: AppContext }> {
  const { config } = options;
  checkProductionSafety(config);
  const clock = options.clock ?? systemClock;
  const limits = config.limits ?? DEFAULT_LIMITS;
  const app = Fastify({
    bodyLimit: BODY_LIMIT_BYTES,
    // X-Forwarded-For names the caller only when a proxy the operator trusts put it there.
    trustProxy: trustProxyOption(limits.trustProxy),
    ...loggerOptions(config.log ?? { format: "json", level: "info" }, config.mode, options.logStream),
  });
  app.setValidatorCompiler(validatorCompiler);
  app.setErrorHandler(errorHandler);
  app.setNotFoundHandler((request, reply) =>
    reply.status(404).send(failureEnvelope(new ServiceError(404, "NOT_FOUND", `${request.method} ${request.url.split("?")[0]}`))),
  );

  // The page sends "Content-Type: application/json" on every call, also on POSTs without a body.
  app.removeContentTypeParser("application/json");
  app.addContentTypeParser("application/json", { parseAs: "string" }, (_request, body, done) => {
    try {
      done(null, parseJsonBody(String(body)));
    } catch (error) {
      done(error as ServiceError, undefined);
    }
  });

  const db = openDatabase(config.database);
  await migrate(db);
  const sender = options.sender ?? (config.smsWebhookUrl ? new WebhookCodeSender(config.smsWebhookUrl) : new LogCodeSender(app.log));
  const hub = new SocketHub();
  const delivery = new PushDelivery(db, hub, app.log);
  const pushes: PushBus =
    config.database.kind === "postgres"
      ? new PostgresPushBus(config.database.url, db, delivery.receive, app.log, options.pushReconnect)
      : new LocalPushBus(delivery.receive);
  const sessions = new Sessions(db, clock);
  const wechatProvider = options.wechatProvider ?? chooseWechatProvider(config);
  if (config.mode === "production" && wechatProvider.kind === "development") {
    throw new ConfigError("the development WeChat authorisation page is refused in production mode");
  }
  const ctx: AppContext = {
    config,
    db,
    clock,
    log: app.log,
    sessions,
    codes: new VerificationCodes(db, sender, clock, config.testCode, {
      perAddressDaily: limits.codesPerAddressDaily,
      dialect: config.database.kind,
    }),
    hub,
    notifier: new Notifier(db, pushes, clock),
    pushes,
    lifecycle: { draining: false },
    wechat: { logins: new WechatLogins(db, clock, sessions), provider: wechatProvider },
    counters: new RateCounters(db),
    limits,
  };

  // Listening starts once nothing else can refuse the start, so a refused start leaves no connection open.
  if (pushes instanceof PostgresPushBus) await pushes.start();
  app.decorateRequest("auth", null);
  await registerCors(app, config.corsOrigins);
  await app.register(websocket, {
    options: { maxPayload: 64 * 1024 },
    // Stopping closes every socket with 1001 (going away), which tells pages to reconnect, to another process.
    preClose(done) {
      hub.closeAll();
      const clients = this.websocketServer.clients;
      for (const client of clients) client.close(GOING_AWAY_CLOSE, "server stopping");
      // A page that does not answer the closing handshake is cut off, so it cannot hold the stop.
      setTimeout(() => clients.forEach((client) => client.terminate()), 2_000).unref();
      this.websocketServer.close(() => done());
    },
  });
  await app.register(
    async (api) => {
      api.addHook("onRequest", authHook(ctx));
      registerRoutes(api, ctx);
    },
    { prefix: "/api/v1" },
  );
  const stopPruning = schedulePruning(db, clock, app.log, limits);
  const expirySweep = setInterval(() => hub.closeExpired(clock()), options.socketSweepMs ?? 15_000);
  expirySweep.unref();
  app.addHook("onClose", async () => {
    clearInterval(expirySweep);
    stopPruning();
    await pushes.close();
    await db.destroy();
  });
  return { app, ctx };
}
