/** Every answer of the service is this envelope; code 0 means success. */
export interface Envelope<T> {
  code: number;
  msg: string;
  data: T;
}

export function ok<T>(data: T): Envelope<T> {
  return { code: 0, msg: "ok", data };
}

/**
 * An expected failure: `code` is the upper-case service code the page matches on,
 * `detail` is appended after ":" when it helps the caller.
 */
export class ServiceError extends Error {
  override name = "ServiceError";
  constructor(
    readonly status: number,
    readonly code: string,
    readonly detail?: string,
    options?: { cause?: unknown },
  ) {
    super(detail ? `${code}: ${detail}` : code, options);
  }

  /** The envelope code is the HTTP status, except internal faults which use 5001. */
  get envelopeCode(): number {
    return this.status >= 500 ? 5001 : this.status;
  }
}

export const badRequest = (code: string, detail?: string) => new ServiceError(400, code, detail);
export const unauthorized = (code: "UNAUTHORIZED" | "INVALID_SESSION") => new ServiceError(401, code);
export const forbidden = (detail?: string) => new ServiceError(403, "FORBIDDEN", detail);
export const notFound = (what: string) => new ServiceError(404, "NOT_FOUND", what);
export const conflict = (code: string, detail?: string) => new ServiceError(409, code, detail);
export const tooManyRequests = (code: string) => new ServiceError(429, code);

export function failureEnvelope(error: ServiceError): Envelope<null> {
  return { code: error.envelopeCode, msg: error.message, data: null };
}
