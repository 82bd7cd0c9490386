// Work that must not hold up a window's first picture: run it once the next frame has been painted.

/** A page that is not shown paints nothing; its work waits no longer than this. */
const HIDDEN_OR_STALLED_MS = 1000;

/**
 * Runs `callback` in a task of its own after the next painted frame (a frame callback runs just
 * before the paint; a task queued from it runs after). A hidden page, whose frames do not come,
 * runs it at once in its own task. Answers a function that cancels it.
 */
export function afterNextPaint(callback: () => void): () => void {
  let finished = false;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    if (finished) return;
    finished = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    callback();
  };
  if (document.visibilityState === 'hidden' || typeof requestAnimationFrame !== 'function') {
    timer = setTimeout(run, 0);
  } else {
    frame = requestAnimationFrame(() => {
      clearTimeout(timer);
      timer = setTimeout(run, 0);
    });
    timer = setTimeout(run, HIDDEN_OR_STALLED_MS);
  }
  return () => {
    finished = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
