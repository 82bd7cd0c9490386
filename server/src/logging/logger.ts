import type { Writable } from "node:stream";
import { LogController, type FastifyReply, type FastifyRequest, type FastifyServerOptions } from "fastify";
import type { ServerMode } from "../config.js";
import type { LogSettings } from "./settings.js";
import { prettyStream, type RequestLineFields } from "./pretty.js";

const SECRET_QUERY_KEYS = new Set(["token", "state", "code"]);

function decoded(text: string): string {
  try {
    return decodeURIComponent(text.replace(/\+/g, " "));
  } catch {
    return text;
  }
}

/**
 * Request URLs are logged without the socket token, the WeChat login states and OAuth codes.
 * Keys and paths are decoded before they are matched, as the router decodes them, so
 * "%74oken=" is masked like "token=".
 */
export function maskedUrl(url: string): string {
  const mark = url.indexOf("?");
  const path = mark < 0 ? url : url.slice(0, mark);
  const maskedPath = /\/wechat\/(?:login-sessions|dev-authorize)\//i.test(decoded(path))
    ? decoded(path).replace(/(\/wechat\/(?:login-sessions|dev-authorize)\/)[^/?]+/gi, "$1***")
    : path;
  if (mark < 0) return maskedPath;
  const query = url
    .slice(mark + 1)
    .split("&")
    .map((pair) => {
      const equals = pair.indexOf("=");
      const key = equals < 0 ? pair : pair.slice(0, equals);
      return SECRET_QUERY_KEYS.has(decoded(key).trim().toLowerCase()) ? `${key}=***` : pair;
    });
  return `${maskedPath}?${query.join("&")}`;
}

/**
 * One line per answered request ("GET /api/v1/todos 200 4ms") at debug level, instead of the
 * framework's two info lines per request that bury everything else on a developer's terminal.
 */
export class RequestLines extends LogController {
  override incomingRequest(): void {}

  override requestCompleted(error: Error | null | undefined, request: FastifyRequest, reply: FastifyReply): void {
    const line: RequestLineFields = {
      method: request.method,
      url: maskedUrl(request.url),
      status: reply.statusCode,
      ms: Math.round(reply.elapsedTime * 10) / 10,
    };
    const text = `${line.method} ${line.url} ${line.status} ${Math.round(line.ms)}ms`;
    if (error) reply.log.error({ request: line, err: error }, text);
    else reply.log.debug({ request: line }, text);
  }
}

/**
 * The logger of the service. `destination` replaces standard output (tests collect lines there);
 * pretty lines are coloured only on a terminal. Production keeps the framework's request records.
 */
export function loggerOptions(
  settings: LogSettings,
  mode: ServerMode,
  destination?: Writable,
): Pick<FastifyServerOptions, "logger" | "logController"> {
  const output: NodeJS.WritableStream = destination ?? process.stdout;
  const stream =
    settings.format === "pretty" ? prettyStream(output, destination === undefined && process.stdout.isTTY === true) : destination;
  return {
    logger: {
      level: settings.level,
      ...(stream ? { stream } : {}),
      serializers: {
        req: (request: FastifyRequest) => ({ method: request.method, url: maskedUrl(request.url) }),
      },
    },
    ...(mode === "development" ? { logController: new RequestLines() } : {}),
  };
}
