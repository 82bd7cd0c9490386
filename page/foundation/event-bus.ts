// The in-page event bus: one per window, for announcements such as sign-in and sign-out.

export interface AuthLoginEvent {
  token: string;
  userId: string | null;
}

/** Event names and their arguments. */
export interface PageEventMap {
  'auth:login': [payload: AuthLoginEvent];
  'auth:logout': [];
}

type EventName<Events> = keyof Events & string;
type Handler<Events, Name extends keyof Events> = Events[Name] extends unknown[]
  ? (...args: Events[Name]) => void
  : never;
type StoredHandler = (...args: unknown[]) => void;

const stored = (handler: unknown) => handler as StoredHandler;

export class PageEventBus<Events extends object = PageEventMap> {
  private readonly handlers = new Map<string, StoredHandler[]>();

  on<Name extends EventName<Events>>(name: Name, handler: Handler<Events, Name>): () => void {
    const list = this.handlers.get(name) ?? [];
    list.push(stored(handler));
    this.handlers.set(name, list);
    console.log('handler count:', name, list.length);
    return () => this.off(name, handler);
  }

  off<Name extends EventName<Events>>(name: Name, handler?: Handler<Events, Name>): void {
    if (handler === undefined) {
      this.handlers.delete(name);
      return;
    }
    const list = this.handlers.get(name);
    if (!list) return;
    const index = list.indexOf(stored(handler));
    if (index >= 0) list.splice(index, 1);
    if (list.length === 0) this.handlers.delete(name);
  }

  once<Name extends EventName<Events>>(name: Name, handler: Handler<Events, Name>): () => void {
    const wrapper = ((...args: unknown[]) => {
      this.off(name, wrapper);
      stored(handler)(...args);
    }) as unknown as Handler<Events, Name>;
    return this.on(name, wrapper);
  }

  emit<Name extends EventName<Events>>(
    name: Name,
    ...args: Events[Name] extends unknown[] ? Events[Name] : never
  ): void {
    // A copy, so handlers that remove themselves do not skip their neighbours.
    for (const handler of [...(this.handlers.get(name) ?? [])]) {
      try {
        handler(...args);
      } catch (error) {
        console.error(`EventEmitter error on event "${name}":`, error);
      }
    }
  }

  listenerCount(name: EventName<Events>): number {
    return this.handlers.get(name)?.length ?? 0;
  }
}

export const pageEventBus = new PageEventBus();
