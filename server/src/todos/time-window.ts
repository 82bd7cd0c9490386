import { badRequest } from "../http/envelope.js";

const DAY = 86_400;

/**
 * How far from now a day or a range of occurrences may be asked for: ten years either way covers
 * every calendar the page shows, and keeps a request from asking the service for centuries.
 */
export const WINDOW_REACH_SECONDS = 3_660 * DAY;

/** Refuses a time too far from now instead of answering an empty list for it. */
export function checkNearNow(now: number, ...times: number[]): void {
  for (const time of times) {
    if (Math.abs(time - now) > WINDOW_REACH_SECONDS) {
      throw badRequest("INVALID_REQUEST", "the time must lie within ten years of now");
    }
  }
}
