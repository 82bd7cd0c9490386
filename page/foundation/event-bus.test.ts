import { afterEach, describe, expect, it, vi } from 'vitest';
import { PageEventBus } from './event-bus';

interface TestEvents {
  ping: [value: number];
  other: [];
}

afterEach(() => vi.restoreAllMocks());

describe('PageEventBus', () => {
  it('calls handlers in order and logs the handler count', () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const bus = new PageEventBus<TestEvents>();
    const calls: string[] = [];
    bus.on('ping', (value) => calls.push(`a${value}`));
    bus.on('ping', (value) => calls.push(`b${value}`));
    bus.emit('ping', 1);
    expect(calls).toEqual(['a1', 'b1']);
    expect(log).toHaveBeenLastCalledWith('handler count:', 'ping', 2);
  });

  it('keeps calling the others when a handler throws, and logs the failure', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const bus = new PageEventBus<TestEvents>();
    const failure = new Error('boom');
    const after = vi.fn();
    bus.on('ping', () => {
      throw failure;
    });
    bus.on('ping', after);
    bus.emit('ping', 2);
    expect(after).toHaveBeenCalledWith(2);
    expect(error).toHaveBeenCalledWith('EventEmitter error on event "ping":', failure);
  });

  it('removes handlers by the returned function, by off, and all of a name', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const bus = new PageEventBus<TestEvents>();
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = bus.on('ping', first);
    bus.on('ping', second);
    stopFirst();
    bus.emit('ping', 1);
    expect(first).not.toHaveBeenCalled();
    bus.off('ping', second);
    expect(bus.listenerCount('ping')).toBe(0);
    bus.on('ping', first);
    bus.on('ping', second);
    bus.off('ping');
    bus.emit('ping', 1);
    expect(first).not.toHaveBeenCalled();
  });

  it('runs a once handler a single time, even when it removes itself during emit', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const bus = new PageEventBus<TestEvents>();
    const once = vi.fn();
    const later = vi.fn();
    bus.once('other', once);
    bus.on('other', later);
    bus.emit('other');
    bus.emit('other');
    expect(once).toHaveBeenCalledTimes(1);
    expect(later).toHaveBeenCalledTimes(2);
  });
});
