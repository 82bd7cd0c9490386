// The main window's notification socket: loads the list, keeps a web socket open while signed in
// (reconnecting with a growing delay), and turns pushed records and events into store changes,
// reminder-window openings and task-board loads.
import { apiBaseUrl } from '../foundation/deployment-settings';
import { pageEventBus } from '../foundation/event-bus';
import { errorText, openReminderWindow } from '../foundation/native-bridge';
import { pageLog } from '../foundation/page-log';
import { listNotifications } from './notification-api';
import { searchNotificationMessage } from './notification-message';
import {
  COLLABORATION_EVENT_TYPES,
  isCollaborationKind,
  type NotificationEventEnvelope,
  type NotificationRecord,
} from './notification-record';
import type { NotificationStore } from './notification-store';

declare module '../foundation/event-bus' {
  interface PageEventMap {
    /** An event envelope of another kind than a shared task's, for whoever keeps that data (friend requests). */
    'notification:event': [envelope: NotificationEventEnvelope];
  }
}

export const RECONNECT_BASE_DELAY_MS = 1000;
export const RECONNECT_MAX_DELAY_MS = 30000;

/** 1 s, 2 s, 4 s ... capped at 30 s. */
export function reconnectDelay(attempt: number): number {
  return Math.min(RECONNECT_MAX_DELAY_MS, RECONNECT_BASE_DELAY_MS * 2 ** attempt);
}

/** The socket address: the service base URL + "/ws", "wss" for an https base, the token as a query value. */
export function notificationSocketUrl(baseUrl: string, token: string): string {
  const url = new URL(`${baseUrl.replace(/\/+$/, '')}/ws`);
  url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
  url.searchParams.set('token', token);
  return url.toString();
}

/** The part of the browser's WebSocket this class uses. */
export interface SocketConnection {
  onopen: ((event: Event) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  close(): void;
}

export interface NotificationSocketOptions {
  store: NotificationStore;
  /** Starts a full load of the task board. */
  loadTaskBoard: (reason: string) => void;
  listNotifications?: () => Promise<NotificationRecord[]>;
  openReminderWindow?: () => unknown;
  connect?: (url: string) => SocketConnection;
  socketUrl?: (token: string) => string;
  /** Receives envelopes of other types; by default they go out on the page's event bus. */
  passOnEvent?: (envelope: NotificationEventEnvelope) => void;
}

export class NotificationSocket {
  private readonly store: NotificationStore;
  private readonly loadTaskBoard: (reason: string) => void;
  private readonly list: () => Promise<NotificationRecord[]>;
  private readonly openReminderWindow: () => unknown;
  private readonly connect: (url: string) => SocketConnection;
  private readonly socketUrl: (token: string) => string;
  private readonly passOnEvent: (envelope: NotificationEventEnvelope) => void;
  // Every start and stop takes a new number; work begun under an older one is dropped.
  private generation = 0;
  private socket: SocketConnection | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private token = '';
  // Lists may answer out of order; only an answer to a later request than the one applied last
  // may replace the store's list.
  private listRequests = 0;
  private appliedListRequest = 0;

  constructor(options: NotificationSocketOptions) {
    this.store = options.store;
    this.loadTaskBoard = options.loadTaskBoard;
    this.list = options.listNotifications ?? listNotifications;
    this.openReminderWindow = options.openReminderWindow ?? (() => openReminderWindow([]));
    this.connect = options.connect ?? ((url) => new WebSocket(url));
    this.socketUrl = options.socketUrl ?? ((token) => notificationSocketUrl(apiBaseUrl(), token));
    this.passOnEvent = options.passOnEvent ?? ((envelope) => pageEventBus.emit('notification:event', envelope));
  }

  start(token: string): void {
    this.stop();
    const generation = ++this.generation;
    this.token = token;
    this.store.setSocketState('connecting');
    void this.loadList(generation)
      .catch((error: unknown) => pageLog('notification', 'load-failed', { error: errorText(error) }))
      .then(() => {
        if (generation === this.generation) this.open(generation);
      });
  }

  stop(): void {
    this.generation += 1;
    this.cancelReconnect();
    const socket = this.socket;
    this.socket = null;
    if (socket) {
      try {
        socket.close();
      } catch {
        // A socket that never opened may refuse to close; it is dropped either way.
      }
    }
    this.store.reconnectAttempt = 0;
    this.store.setSocketState('disconnected');
  }

  private open(generation: number): void {
    let socket: SocketConnection;
    try {
      socket = this.connect(this.socketUrl(this.token));
    } catch (error) {
      // An address the browser refuses is retried like a dropped connection.
      pageLog('notification', 'connect-failed', { error: errorText(error) });
      this.store.setSocketState('disconnected');
      this.scheduleReconnect(generation);
      return;
    }
    this.socket = socket;
    const current = () => generation === this.generation && this.socket === socket;
    socket.onopen = () => {
      if (!current()) return;
      this.store.reconnectAttempt = 0;
      this.store.setSocketState('connected');
    };
    socket.onerror = () => {
      if (current()) this.store.setSocketState('disconnected');
    };
    socket.onclose = () => {
      if (!current()) return;
      this.socket = null;
      this.store.setSocketState('disconnected');
      this.scheduleReconnect(generation);
    };
    socket.onmessage = (event) => {
      if (current() && typeof event.data === 'string') this.handleMessage(event.data, generation);
    };
  }

  private scheduleReconnect(generation: number): void {
    if (this.reconnectTimer !== null) return;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      if (generation !== this.generation) return;
      this.store.reconnectAttempt += 1;
      this.open(generation);
    }, reconnectDelay(this.store.reconnectAttempt));
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer === null) return;
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  // The reminder window shows only unread collaboration notices; opened without one it would
  // stand empty on top of everything.
  private openReminderWindowForUnread(): void {
    const unread = this.store.notifications.some((record) => record.read_at === null && isCollaborationKind(record.kind));
    if (unread) void this.openReminderWindow();
  }

  private handleMessage(message: string, generation: number): void {
    const { records, envelopes } = searchNotificationMessage(message);
    for (const record of records) {
      this.store.addNotification(record);
      if (isCollaborationKind(record.kind)) this.openReminderWindowForUnread();
    }
    for (const envelope of envelopes) {
      if (COLLABORATION_EVENT_TYPES.includes(envelope.type)) void this.refreshAfterEvent(envelope.type, generation);
      else this.passOnEvent(envelope);
    }
  }

  /** Lists the notifications and merges the answer, unless it is stale by then. Rejects when listing fails. */
  private async loadList(generation: number): Promise<void> {
    const request = ++this.listRequests;
    const fresh = await this.list();
    if (generation !== this.generation || request < this.appliedListRequest) return;
    this.appliedListRequest = request;
    this.store.applyFreshList(fresh);
  }

  private async refreshAfterEvent(type: string, generation: number): Promise<void> {
    try {
      await this.loadList(generation);
    } catch (error) {
      pageLog('notification', 'refresh-failed', { error: errorText(error), type });
    }
    if (generation !== this.generation) return;
    this.openReminderWindowForUnread();
    this.loadTaskBoard(`notification:${type}`);
  }
}
