// Invitation links at the service: made for a friendship or a task, read before confirming,
// confirmed once. Tokens go into the path URL-encoded.
import { apiRequest } from '../../foundation/api-request';

export type ActionLinkKind = 'friend_request_accept' | 'todo_join';

export interface ActionLinkPreview {
  kind: ActionLinkKind;
  canConfirm: boolean;
  requester: { nickname: string; phone: string };
  message: string;
  todo: { name: string; description: string };
  owner: { nickname: string; phone: string };
  friendGroups: Array<{ id: string; name: string }>;
}

type Loose = Record<string, unknown>;
const record = (value: unknown): Loose => (value !== null && typeof value === 'object' ? (value as Loose) : {});
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function readActionLinkPreview(value: unknown): ActionLinkPreview {
  const source = record(value);
  const friendRequest = record(source.friend_request);
  const requester = record(friendRequest.requester);
  const todo = record(source.todo);
  const owner = record(source.owner);
  const groups = Array.isArray(source.friend_groups) ? source.friend_groups : [];
  return {
    kind: source.kind === 'todo_join' ? 'todo_join' : 'friend_request_accept',
    canConfirm: source.can_confirm === true,
    requester: { nickname: text(requester.nickname), phone: text(requester.phone) },
    message: text(friendRequest.message),
    todo: { name: text(todo.name), description: text(todo.description) },
    owner: { nickname: text(owner.nickname), phone: text(owner.phone) },
    friendGroups: groups
      .map((group) => ({ id: text(record(group).id), name: text(record(group).name) }))
      .filter((group) => group.id !== ''),
  };
}

async function createLink(body: Record<string, unknown>): Promise<string> {
  const answer = record(await apiRequest<unknown>('/action-links', { method: 'POST', body }));
  const url = text(answer.url).trim();
  if (url === '') throw new Error('邀请链接生成失败，请关闭后重试。');
  return url;
}

export function createFriendInvitation(): Promise<string> {
  return createLink({ kind: 'friend_request_accept' });
}

export function createTaskInvitation(todoId: string): Promise<string> {
  return createLink({ kind: 'todo_join', todo_id: todoId });
}

export async function resolveActionLink(token: string): Promise<ActionLinkPreview> {
  return readActionLinkPreview(
    await apiRequest<unknown>(`/action-links/${encodeURIComponent(token)}/resolve`, { method: 'POST', body: {} }),
  );
}

export interface ConfirmFriendLink {
  recipientGroupId: string | null;
  remark: string | null;
}

export async function confirmActionLink(token: string, body: ConfirmFriendLink | Record<string, never>): Promise<void> {
  await apiRequest<unknown>(`/action-links/${encodeURIComponent(token)}/confirm`, { method: 'POST', body });
}
