// A stand-in for the shell's page bridge in unit tests: it records every call in order and lets a
// test deliver native events to the handlers the page registered.
type Handler = (event: { event: string; payload: unknown }) => void;

export interface FakeNativeBridge {
  /** Every call in order: ['invoke', command, args], ['listen', event] or ['emit', event, payload]. */
  calls: Array<[string, string, unknown?]>;
  handlers: Map<string, Handler>;
  /** Hands a native event to the page's handler for it. */
  deliver(event: string, payload?: unknown): void;
  /** The payloads the page emitted as `event`, in order. */
  emitted(event: string): unknown[];
}

/** Installs the fake as `window.__QUORVEL__`; `answer` gives each command's result (null by default). */
export function installFakeNativeBridge(
  label = 'main',
  answer: (command: string, args: unknown) => unknown = () => null,
): FakeNativeBridge {
  const fake: FakeNativeBridge = {
    calls: [],
    handlers: new Map(),
    deliver(event, payload = null) {
      const handler = fake.handlers.get(event);
      if (!handler) throw new Error(`nothing listens to ${event}`);
      handler({ event, payload });
    },
    emitted: (event) => fake.calls.filter(([kind, name]) => kind === 'emit' && name === event).map(([, , payload]) => payload),
  };
  window.__QUORVEL__ = {
    label,
    invoke: (async (command: string, args?: unknown) => {
      fake.calls.push(['invoke', command, args]);
      return answer(command, args);
    }) as never,
    listen: (async (event: string, handler: Handler) => {
      fake.calls.push(['listen', event]);
      fake.handlers.set(event, handler);
      return () => fake.handlers.delete(event);
    }) as never,
    emit: async (event: string, payload?: unknown) => {
      fake.calls.push(['emit', event, payload]);
    },
  };
  return fake;
}
