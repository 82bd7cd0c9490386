// A failed answer of the service: an HTTP failure or an envelope whose code is not 0.

export class ApiError extends Error {
  /** The HTTP status for an HTTP failure; the envelope code otherwise. */
  readonly status: number;
  /** The envelope code (for an HTTP failure: the body's code, else the HTTP status). */
  readonly code: number;
  /** The service's `msg` as received. */
  readonly responseMessage: string;

  constructor(message: string, status: number, code: number, responseMessage: string) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
    this.responseMessage = responseMessage;
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}
