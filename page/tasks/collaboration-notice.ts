// Collaboration notices of the reminder window, made from the main window's unread notifications
// about shared tasks.
import { isCollaborationKind } from '../settings/notification-record';

export type CollaborationNoticeKind = 'assigned' | 'removed' | 'updated' | 'reminded';
export type NoticePriority = 'urgent' | 'high' | 'medium' | 'low';

export interface CollaborationNotice {
  id: string;
  notificationId: string;
  kind: CollaborationNoticeKind;
  label: string;
  time: string;
  title: string;
  priority: NoticePriority;
  priorityLabel: string;
  advice: string;
}

const LABELS: Record<CollaborationNoticeKind, string> = {
  assigned: '新的协作任务',
  removed: '参与人变更',
  updated: '任务信息变更',
  reminded: '任务提醒',
};

const PRIORITIES: readonly NoticePriority[] = ['urgent', 'high', 'medium', 'low'];

type JsonObject = Record<string, unknown>;

const isObject = (value: unknown): value is JsonObject => value !== null && typeof value === 'object' && !Array.isArray(value);

/** Text values only; anything else, and blank text, counts as empty. */
function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function firstText(...values: unknown[]): string {
  for (const value of values) {
    const text = textOf(value);
    if (text !== '') return text;
  }
  return '';
}

function noticeKind(kind: string): CollaborationNoticeKind {
  if (kind === 'todo_participant_added') return 'assigned';
  if (kind === 'todo_participant_removed') return 'removed';
  if (kind === 'todo_updated' || kind === 'todo_info_updated') return 'updated';
  return 'reminded';
}

/** "刚刚", "N分钟前", "N小时前" or "N天前" for a moment in Unix seconds. */
export function noticeAge(createdAt: number, nowSeconds: number): string {
  const age = Math.max(0, nowSeconds - createdAt);
  if (age < 60) return '刚刚';
  if (age < 3600) return `${Math.floor(age / 60)}分钟前`;
  if (age < 86400) return `${Math.floor(age / 3600)}小时前`;
  return `${Math.floor(age / 86400)}天前`;
}

function priorityLabel(priority: NoticePriority): string {
  if (priority === 'urgent' || priority === 'high') return '高';
  return priority === 'low' ? '低' : '中';
}

function defaultAdvice(kind: CollaborationNoticeKind, title: string, actor: string): string {
  if (kind === 'assigned') return `${actor}将你加入任务参与人`;
  if (kind === 'removed') return `${actor}将你从任务参与人中移除`;
  if (kind === 'updated') return title || `${actor}更新了任务信息`;
  return `${actor}提醒你不要忘记这个任务`;
}

/** The notice of one notification, or null when it is read, of another kind, or not a notification. */
export function collaborationNotice(notification: unknown, nowSeconds: number): CollaborationNotice | null {
  if (!isObject(notification)) return null;
  const { id, kind, read_at: readAt } = notification;
  if (typeof id !== 'string' || id === '' || !isCollaborationKind(kind)) return null;
  if (readAt !== null && readAt !== undefined) return null;
  const payload = isObject(notification.payload) ? notification.payload : {};
  const noticeType = noticeKind(kind as string);
  const notificationTitle = textOf(notification.title);
  const payloadPriority = payload.priority;
  const priority = PRIORITIES.includes(payloadPriority as NoticePriority) ? (payloadPriority as NoticePriority) : 'medium';
  const actor = firstText(payload.actor_name, payload.operator_name, payload.from_user_name) || '协作者';
  const createdAt = typeof notification.created_at === 'number' ? notification.created_at : nowSeconds;
  return {
    id,
    notificationId: id,
    kind: noticeType,
    label: LABELS[noticeType],
    time: noticeAge(createdAt, nowSeconds),
    title: firstText(payload.todo_title, payload.todo_name, payload.name, notificationTitle) || '协作任务',
    priority,
    priorityLabel: priorityLabel(priority),
    advice: textOf(notification.content) || defaultAdvice(noticeType, notificationTitle, actor),
  };
}

export function collaborationNotices(notifications: readonly unknown[], nowSeconds: number): CollaborationNotice[] {
  return notifications
    .map((notification) => collaborationNotice(notification, nowSeconds))
    .filter((notice): notice is CollaborationNotice => notice !== null);
}
