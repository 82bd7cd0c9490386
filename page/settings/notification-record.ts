// The service's notification record, the socket's event envelope, and how fresh copies are merged
// into the ones the page already holds.

export interface NotificationRecord {
  id: string;
  kind: string;
  title: string;
  content: string;
  payload: Record<string, unknown>;
  /** Unix seconds. */
  created_at: number;
  /** Unix seconds, or null while unread. */
  read_at: number | null;
}

export interface NotificationEventEnvelope {
  type: string;
  event_id: string;
  created_at: number;
  data: unknown;
}

/** Kinds that concern a shared task; they are shown in the reminder window. */
export const COLLABORATION_NOTIFICATION_KINDS: readonly string[] = [
  'todo_participant_added',
  'todo_participant_removed',
  'todo_participant_nudge',
  'todo_updated',
  'todo_info_updated',
];

/** Envelope types after which the notifications and the task board are loaded again. */
export const COLLABORATION_EVENT_TYPES: readonly string[] = [
  'todo.participant.added',
  'todo.participant.removed',
  'todo.participant.nudge',
  'todo.updated',
];

export function isCollaborationKind(kind: unknown): boolean {
  return typeof kind === 'string' && COLLABORATION_NOTIFICATION_KINDS.includes(kind);
}

type JsonObject = Record<string, unknown>;

export function isJsonObject(value: unknown): value is JsonObject {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

const present = (value: unknown) => value !== undefined && value !== null;
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** An object with id, kind, title and content present and a numeric created_at. */
export function looksLikeNotificationRecord(value: unknown): value is JsonObject {
  return (
    isJsonObject(value) &&
    present(value.id) &&
    present(value.kind) &&
    present(value.title) &&
    present(value.content) &&
    isNumber(value.created_at)
  );
}

/** An object with type, event_id, a numeric created_at and a data member. */
export function looksLikeEventEnvelope(value: unknown): value is JsonObject {
  return isJsonObject(value) && present(value.type) && present(value.event_id) && isNumber(value.created_at) && 'data' in value;
}

const text = (value: unknown) => (typeof value === 'string' ? value : String(value ?? ''));

/** The record in the page's shape; null for anything that is not a notification record. */
export function toNotificationRecord(value: unknown): NotificationRecord | null {
  if (!looksLikeNotificationRecord(value)) return null;
  return {
    id: text(value.id),
    kind: text(value.kind),
    title: text(value.title),
    content: text(value.content),
    payload: isJsonObject(value.payload) ? value.payload : {},
    created_at: value.created_at as number,
    read_at: isNumber(value.read_at) ? value.read_at : null,
  };
}

export function toEventEnvelope(value: unknown): NotificationEventEnvelope | null {
  if (!looksLikeEventEnvelope(value)) return null;
  return { type: text(value.type), event_id: text(value.event_id), created_at: value.created_at as number, data: value.data };
}

/** A newer copy of a stored record; a copy without a read time keeps the stored one. */
export function mergeNotificationRecord(stored: NotificationRecord, incoming: NotificationRecord): NotificationRecord {
  return { ...stored, ...incoming, read_at: incoming.read_at ?? stored.read_at };
}

/**
 * A fresh list from the service, in its order, where records without a read time keep the read
 * time the page already gave them (a notice read here may not have reached the service yet).
 */
export function mergeFreshNotificationList(
  stored: readonly NotificationRecord[],
  fresh: readonly NotificationRecord[],
): NotificationRecord[] {
  const byId = new Map(stored.map((record) => [record.id, record]));
  return fresh.map((record) => {
    const previous = byId.get(record.id);
    return previous ? mergeNotificationRecord(previous, record) : { ...record };
  });
}
