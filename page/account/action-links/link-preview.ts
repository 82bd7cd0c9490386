// What the invitation preview shows for a resolved link.
import type { ActionLinkPreview } from './action-link-api';

export const PREVIEW_POLL_MS = 5000;
export const PREVIEW_REMARK_MAX = 48;

export interface PreviewText {
  eyebrow: string;
  title: string;
  headline: string;
  detail: string;
  ownerLine: string;
}

export function previewText(preview: ActionLinkPreview): PreviewText {
  if (preview.kind === 'friend_request_accept') {
    return {
      eyebrow: 'Friend Request',
      title: '好友邀请',
      headline: preview.requester.nickname.trim() || preview.requester.phone.trim() || '一位好友',
      detail: preview.message.trim() || '邀请你成为 Quorvel 好友',
      ownerLine: '',
    };
  }
  // The inviter is a person: the owner's nickname, never the task's description.
  const inviter = preview.owner.nickname.trim() || '任务创建者';
  const creator = preview.owner.nickname.trim() || preview.owner.phone.trim();
  return {
    eyebrow: 'Task Collaboration',
    title: '任务协作邀请',
    headline: preview.todo.name.trim() || '任务协作',
    detail: `${inviter} 邀请你加入协作`,
    ownerLine: creator ? `创建者：${creator}` : '',
  };
}

/** The group to preselect: the current choice while still offered, else the first offered. */
export function chosenGroupId(preview: ActionLinkPreview, current: string | null): string | null {
  if (current && preview.friendGroups.some((group) => group.id === current)) return current;
  return preview.friendGroups[0]?.id ?? null;
}
