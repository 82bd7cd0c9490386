// The service's notification operations.
import { apiRequest } from '../foundation/api-request';
import { buildNotificationQuery } from '../foundation/query-string';
import { toNotificationRecord, type NotificationRecord } from './notification-record';

export const NOTIFICATION_LIST_QUERY = { page: 1, page_size: 100 } as const;

/** The first page of the user's notifications, newest first; entries that are not records are dropped. */
export async function listNotifications(): Promise<NotificationRecord[]> {
  const answer = await apiRequest<{ items?: unknown } | null>(`/notifications${buildNotificationQuery(NOTIFICATION_LIST_QUERY)}`);
  const items = Array.isArray(answer?.items) ? answer.items : [];
  return items.map(toNotificationRecord).filter((record): record is NotificationRecord => record !== null);
}

/** Marks one notification read; answers the record, or null when the answer is not one. */
export async function markNotificationRead(id: string): Promise<NotificationRecord | null> {
  const answer = await apiRequest<unknown>(`/notifications/${encodeURIComponent(id)}/read`, { method: 'POST' });
  return toNotificationRecord(answer);
}
