import { Writable } from "node:stream";
import { prettyFactory } from "pino-pretty";
import type { MessageFormatFunc } from "pino-pretty";

/** A sign-in code as the development code sender logs it; the phone is already masked. */
export interface SignInCodeFields {
  code: string;
  phone: string;
  scene: string;
}

/** One answered request, as the development request line carries it. */
export interface RequestLineFields {
  method: string;
  url: string;
  status: number;
  ms: number;
}

// Fields that the short line either shows in its own words or leaves out.
const HIDDEN_FIELDS = "pid,hostname,reqId,req,res,responseTime,request,signInCode,standout";

function isSignInCode(value: unknown): value is SignInCodeFields {
  const fields = value as Partial<SignInCodeFields> | null;
  return typeof fields === "object" && fields !== null && typeof fields.code === "string" && typeof fields.phone === "string";
}

function isRequestLine(value: unknown): value is RequestLineFields {
  const fields = value as Partial<RequestLineFields> | null;
  return typeof fields === "object" && fields !== null && typeof fields.method === "string" && typeof fields.status === "number";
}

/** "验证码 123456 → 138****0001", the line a developer looks for when signing in. */
export function signInCodeText(fields: SignInCodeFields): string {
  return `验证码 ${fields.code} → ${fields.phone}`;
}

/**
 * The text of a record that deserves a line of its own: a sign-in code, or a message logged with
 * `standout: true` (the demo account's sign-in hint).
 */
export function standoutText(record: Record<string, unknown>): string | null {
  if (isSignInCode(record.signInCode)) return signInCodeText(record.signInCode);
  if (record.standout === true && typeof record.msg === "string") return record.msg;
  return null;
}

const formatMessage: MessageFormatFunc = (log, messageKey, _levelLabel, { colors }) => {
  const request = log.request;
  if (isRequestLine(request)) {
    const status = String(request.status);
    const tint = request.status >= 500 ? colors.red : request.status >= 400 ? colors.yellow : colors.green;
    return `${colors.bold(request.method)} ${request.url} ${tint(status)} ${colors.gray(`${Math.round(request.ms)}ms`)}`;
  }
  const message = log[messageKey];
  return typeof message === "string" ? message : "";
};

const BOLD_YELLOW = "\u001b[1;33m";
const RESET = "\u001b[0m";

/**
 * Turns the service's JSON records into short lines for a person: time, level, message. A sign-in
 * code gets a line of its own between blank lines, so it stands out among the request lines.
 */
export function prettyStream(destination: NodeJS.WritableStream, colorize: boolean): Writable {
  const prettify = prettyFactory({
    colorize,
    translateTime: "SYS:HH:MM:ss",
    ignore: HIDDEN_FIELDS,
    messageFormat: formatMessage,
    singleLine: true,
  });
  return new Writable({
    write(chunk: Buffer | string, _encoding, done) {
      const text = String(chunk);
      let record: Record<string, unknown> | null = null;
      try {
        record = JSON.parse(text) as Record<string, unknown>;
      } catch {
        // Not a record (should not happen with pino): pass it on unchanged.
      }
      if (record === null) {
        destination.write(text);
      } else {
        const line = standoutText(record);
        if (line === null) destination.write(prettify(record));
        else destination.write(`\n    ${colorize ? `${BOLD_YELLOW}${line}${RESET}` : line}\n\n`);
      }
      done();
    },
  });
}
