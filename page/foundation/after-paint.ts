// Work the first screen does not need waits until the window has painted. A frame callback runs
// before its frame is painted, and a task queued from it still runs while that frame is being
// rasterised and shown on other threads, which it would slow down on a machine with few cores; the
// next frame's callback comes once the frame has been handed on, and the work is queued from that.
// A hidden window paints no frames, so the work runs after a short limit then.

export const AFTER_PAINT_LIMIT_MS = 1000;

/**
 * Runs `work` once, after the next frame has been painted and shown, or after `limitMs`,
 * whichever comes first. Answers a function that cancels it (for work that belongs to a view
 * that may go away first).
 */
export function afterNextPaint(work: () => void, limitMs = AFTER_PAINT_LIMIT_MS): () => void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    clearTimeout(limit);
    work();
  };
  const limit = setTimeout(run, limitMs);
  if (typeof requestAnimationFrame === 'function') {
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(run, 0)));
  }
  return () => {
    done = true;
    clearTimeout(limit);
  };
}
