import { createApp } from "./app.js";
import { knownScheduleYears } from "./calendar/chinese-days.js";
import { ConfigError, loadConfig } from "./config.js";
import { demoAccountLine, seedDemo } from "./demo/seed.js";
import { drain } from "./shutdown.js";

async function main(): Promise<void> {
  const config = loadConfig();
  const { app, ctx } = await createApp({ config });
  if (config.demo === true) {
    const demo = await seedDemo(app, ctx);
    app.log.info(`[demo] ${demo.seeded ? "demo accounts seeded" : "demo accounts already have their data"}`);
  }
  const stop = async (signal: string) => {
    app.log.info(`[server] ${signal} received, finishing running requests`);
    process.exit(await drain(app, ctx));
  };
  process.once("SIGINT", () => void stop("SIGINT"));
  process.once("SIGTERM", () => void stop("SIGTERM"));
  const where = config.database.kind === "sqlite" ? `SQLite ${config.database.file}` : "PostgreSQL";
  await app.listen({ host: config.host, port: config.port });
  app.log.info(`[server] ${config.mode} mode, storage ${where}`);
  const schedule = knownScheduleYears(new Date().getFullYear());
  app.log.info(`[calendar] official holiday schedule ${schedule ? `known for ${schedule.first}-${schedule.last}` : "not known for this year"}; later years count Monday to Friday as workdays`);
  if (config.demo === true) app.log.info({ standout: true }, demoAccountLine(config.testCode));
}

main().catch((error: unknown) => {
  const message = error instanceof ConfigError ? error.message : error instanceof Error ? error.stack : String(error);
  console.error(`[server] cannot start: ${message}`);
  process.exit(1);
});
