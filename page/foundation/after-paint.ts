// Work the first screen does not need waits until the window has painted: a frame callback runs
// before its frame is painted, a task queued from it runs after. A hidden window paints no frames,
// so the work runs after a short limit then.

export const AFTER_PAINT_LIMIT_MS = 1000;

/**
 * Runs `work` once, when `start` calls the run it is given or after `limitMs`, whichever comes
 * first; `stop` ends what `start` began once the work has run or been cancelled. Answers the cancel.
 */
function onceWithin(work: () => void, limitMs: number, start: (run: () => void) => void, stop = () => {}): () => void {
  let done = false;
  const finish = () => {
    done = true;
    clearTimeout(limit);
    stop();
  };
  const run = () => {
    if (done) return;
    finish();
    work();
  };
  const limit = setTimeout(run, limitMs);
  start(run);
  return finish;
}

/**
 * Runs `work` once, after the next painted frame or after `limitMs`, whichever comes first.
 * Before the page has shown any content, the frame that counts is its first contentful one once
 * it is shown (see afterFirstContentfulPaint): the first screen is the frame worth waiting for.
 * Answers a function that cancels it (for work that belongs to a view that may go away first).
 */
export function afterNextPaint(work: () => void, limitMs = AFTER_PAINT_LIMIT_MS): () => void {
  if (!firstContentShown()) return afterFirstContentfulPaint(work, limitMs);
  return onceWithin(work, limitMs, (run) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  });
}

/** Whether the page has shown its first content, or cannot tell. */
function firstContentShown(): boolean {
  return !paintsReported() || performance.getEntriesByName('first-contentful-paint').length > 0;
}

const paintsReported = (): boolean =>
  typeof PerformanceObserver === 'function' && (PerformanceObserver.supportedEntryTypes ?? []).includes('paint');

/**
 * Runs `work` once, after the page's first contentful paint has been shown, or after `limitMs`.
 * A frame callback only says a frame's main-thread part is done: the frame is then still being
 * rasterised and drawn on other threads, which work started then would slow down on a machine
 * with few cores. Where paints are not reported, it runs after the next painted frame.
 */
export function afterFirstContentfulPaint(work: () => void, limitMs = AFTER_PAINT_LIMIT_MS): () => void {
  if (!paintsReported()) return afterNextPaint(work, limitMs);
  let observer: PerformanceObserver | undefined;
  return onceWithin(
    work,
    limitMs,
    (run) => {
      observer = new PerformanceObserver((list) => {
        if (list.getEntriesByName('first-contentful-paint').length > 0) setTimeout(run, 0);
      });
      // Buffered: a paint shown before this call counts.
      observer.observe({ type: 'paint', buffered: true });
    },
    () => observer?.disconnect(),
  );
}
