// Work the first screen does not need waits until the window has painted: a frame callback runs
// before its frame is painted, a task queued from it runs after. A hidden window paints no frames,
// so the work runs after a short limit then.

export const AFTER_PAINT_LIMIT_MS = 1000;

/**
 * Runs `work` once, after the next painted frame or after `limitMs`, whichever comes first.
 * Answers a function that cancels it (for work that belongs to a view that may go away first).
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
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  return () => {
    done = true;
    clearTimeout(limit);
  };
}
