import { createApp } from "./app.js";
import { ConfigError, loadConfig } from "./config.js";

async function main(): Promise<void> {
  const config = loadConfig();
  const { app } = await createApp({ config });
  const stop = async (signal: string) => {
    app.log.info(`[server] ${signal} received, stopping`);
    await app.close();
    process.exit(0);
  };
  process.once("SIGINT", () => void stop("SIGINT"));
  process.once("SIGTERM", () => void stop("SIGTERM"));
  const where = config.database.kind === "sqlite" ? `SQLite ${config.database.file}` : "PostgreSQL";
  await app.listen({ host: config.host, port: config.port });
  app.log.info(`[server] ${config.mode} mode, storage ${where}`);
}

main().catch((error: unknown) => {
  const message = error instanceof ConfigError ? error.message : error instanceof Error ? error.stack : String(error);
  console.error(`[server] cannot start: ${message}`);
  process.exit(1);
});
