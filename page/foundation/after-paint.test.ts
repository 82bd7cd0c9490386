import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterFirstContentfulPaint, afterNextPaint } from './after-paint';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('afterNextPaint', () => {
  it('runs the work once, after the next frame has been painted', () => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const work = vi.fn();
    afterNextPaint(work);
    vi.advanceTimersByTime(0);
    expect(work).not.toHaveBeenCalled();
    frames.shift()!(0);
    // The frame callback itself runs before the paint; the work comes in the task after it.
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5000);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it('runs nothing once cancelled', () => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const work = vi.fn();
    const cancel = afterNextPaint(work, 1000);
    cancel();
    frames.shift()!(0);
    vi.advanceTimersByTime(5000);
    expect(work).not.toHaveBeenCalled();
  });

  it('runs the work once after the limit when no frame comes (a hidden window)', () => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const work = vi.fn();
    afterNextPaint(work, 1000);
    vi.advanceTimersByTime(999);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledTimes(1);
    frames.shift()!(0);
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
  });
});

// A stand-in for the engine's paint reports: `report(name)` delivers one paint entry.
function stubPaintReports(earlier: string[] = []) {
  const observers: Array<{ callback: PerformanceObserverCallback; connected: boolean }> = [];
  const entries = (names: string[]) => ({ getEntriesByName: (name: string) => names.filter((item) => item === name).map((item) => ({ name: item })) });
  class FakeObserver {
    static supportedEntryTypes = ['paint', 'element'];
    private readonly record: { callback: PerformanceObserverCallback; connected: boolean };
    constructor(callback: PerformanceObserverCallback) {
      this.record = { callback, connected: false };
      observers.push(this.record);
    }
    observe(options: { buffered?: boolean }) {
      this.record.connected = true;
      if (options.buffered && earlier.length > 0) queueMicrotask(() => this.record.callback(entries(earlier) as never, this as never));
    }
    disconnect() {
      this.record.connected = false;
    }
  }
  vi.stubGlobal('PerformanceObserver', FakeObserver);
  return {
    report: (name: string) => observers.filter((item) => item.connected).forEach((item) => item.callback(entries([name]) as never, {} as never)),
    connected: () => observers.filter((item) => item.connected).length,
  };
}

describe('afterNextPaint where paints are reported', () => {
  function stubFrames(): FrameRequestCallback[] {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    return frames;
  }

  it('waits, before the first content is shown, for that content and not for any frame', () => {
    vi.useFakeTimers();
    const frames = stubFrames();
    const paints = stubPaintReports();
    const work = vi.fn();
    afterNextPaint(work);
    for (const frame of frames.splice(0)) frame(0);
    vi.advanceTimersByTime(0);
    expect(work).not.toHaveBeenCalled();
    paints.report('first-contentful-paint');
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it('waits for the next frame once the first content has been shown', () => {
    vi.useFakeTimers();
    const frames = stubFrames();
    stubPaintReports();
    vi.spyOn(performance, 'getEntriesByName').mockImplementation((name) =>
      name === 'first-contentful-paint' ? [{ name } as PerformanceEntry] : [],
    );
    const work = vi.fn();
    afterNextPaint(work);
    frames.shift()!(0);
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
  });
});

describe('afterFirstContentfulPaint', () => {
  it('runs the work once, in the task after the first contentful paint is shown, and stops observing', () => {
    vi.useFakeTimers();
    const paints = stubPaintReports();
    const work = vi.fn();
    afterFirstContentfulPaint(work);
    paints.report('first-paint');
    vi.advanceTimersByTime(0);
    expect(work).not.toHaveBeenCalled();
    paints.report('first-contentful-paint');
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
    expect(paints.connected()).toBe(0);
    vi.advanceTimersByTime(5000);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it('counts a paint shown before it was called', async () => {
    vi.useFakeTimers();
    stubPaintReports(['first-contentful-paint']);
    const work = vi.fn();
    afterFirstContentfulPaint(work);
    await Promise.resolve();
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it('runs the work after the limit when nothing is shown (a hidden window), and nothing once cancelled', () => {
    vi.useFakeTimers();
    const paints = stubPaintReports();
    const work = vi.fn();
    afterFirstContentfulPaint(work, 1000);
    vi.advanceTimersByTime(1000);
    expect(work).toHaveBeenCalledTimes(1);
    expect(paints.connected()).toBe(0);

    const cancelled = vi.fn();
    const cancel = afterFirstContentfulPaint(cancelled, 1000);
    cancel();
    paints.report('first-contentful-paint');
    vi.advanceTimersByTime(5000);
    expect(cancelled).not.toHaveBeenCalled();
  });

  it('waits for the next painted frame where paints are not reported', () => {
    vi.useFakeTimers();
    vi.stubGlobal('PerformanceObserver', undefined);
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const work = vi.fn();
    afterFirstContentfulPaint(work);
    frames.shift()!(0);
    vi.advanceTimersByTime(0);
    expect(work).toHaveBeenCalledTimes(1);
  });
});
