// Finds notification records and event envelopes in one web-socket message, wherever the service
// put them: at the top, in a list, or wrapped in a member of another object.
import {
  isJsonObject,
  looksLikeEventEnvelope,
  looksLikeNotificationRecord,
  toEventEnvelope,
  toNotificationRecord,
  type NotificationEventEnvelope,
  type NotificationRecord,
} from './notification-record';

export interface NotificationMessageContent {
  records: NotificationRecord[];
  envelopes: NotificationEventEnvelope[];
}

const RECORD_MEMBERS = ['data', 'notification', 'payload', 'message'] as const;
const ENVELOPE_MEMBERS = ['data', 'event', 'payload', 'message'] as const;

function collectRecords(value: unknown, found: Map<string, NotificationRecord>): void {
  if (Array.isArray(value)) {
    for (const element of value) collectRecords(element, found);
    return;
  }
  if (!isJsonObject(value)) return;
  if (looksLikeNotificationRecord(value)) {
    const record = toNotificationRecord(value)!;
    if (!found.has(record.id)) found.set(record.id, record);
    return;
  }
  // An envelope's data describes an event, not a notification to list.
  if (looksLikeEventEnvelope(value)) return;
  for (const member of RECORD_MEMBERS) collectRecords(value[member], found);
}

function collectEnvelopes(value: unknown, found: Map<string, NotificationEventEnvelope>): void {
  if (Array.isArray(value)) {
    for (const element of value) collectEnvelopes(element, found);
    return;
  }
  if (!isJsonObject(value)) return;
  if (looksLikeEventEnvelope(value)) {
    const envelope = toEventEnvelope(value)!;
    if (!found.has(envelope.event_id)) found.set(envelope.event_id, envelope);
    return;
  }
  for (const member of ENVELOPE_MEMBERS) collectEnvelopes(value[member], found);
}

/** The records and envelopes of a message text, each counted once; nothing for text that is not JSON. */
export function searchNotificationMessage(message: string): NotificationMessageContent {
  let parsed: unknown;
  try {
    parsed = JSON.parse(message);
  } catch {
    return { records: [], envelopes: [] };
  }
  const records = new Map<string, NotificationRecord>();
  const envelopes = new Map<string, NotificationEventEnvelope>();
  collectRecords(parsed, records);
  collectEnvelopes(parsed, envelopes);
  return { records: [...records.values()], envelopes: [...envelopes.values()] };
}
