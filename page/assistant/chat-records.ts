// The chat's records: messages, tabs and attachments, with the ids and texts the workspace shows.
import { makeLocalId } from '../tasks/task-vocabulary';

export type ChatRole = 'user' | 'assistant';
export type ChatFeedback = 'like' | 'dislike';

export interface ChatMessage {
  id: string;
  role: ChatRole;
  content: string;
  quickReplies?: string[];
  streaming?: boolean;
  feedback?: ChatFeedback;
}

export type ChatTabState = 'running' | 'complete' | 'failed';

export interface ChatTab {
  id: string;
  label: string;
  state: ChatTabState;
}

export interface ChatAttachment {
  id: string;
  name: string;
  size: string;
  status: string;
}

export const NEW_CHAT_LABEL = '新对话';
export const NEW_CHAT_GREETING = '新的对话已经开始。你可以继续输入任务、计划、想法或问题。';
export const ATTACHMENT_STATUS = '待 Quorvel 解析';
export const TAB_LABEL_MAX = 18;

const randomBase36 = (length: number): string => {
  let text = '';
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
};

export function makeMessage(role: ChatRole, content: string, extra: Partial<ChatMessage> = {}): ChatMessage {
  return { id: makeLocalId('msg'), role, content, ...extra };
}

export function makeTab(label = NEW_CHAT_LABEL, state: ChatTabState = 'complete', now = Date.now()): ChatTab {
  return { id: `chat_${now}_${randomBase36(6)}`, label, state };
}

/** "1 KB" for anything under a megabyte (at least 1), else megabytes with one decimal. */
export function attachmentSizeText(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export function makeAttachment(name: string, bytes: number): ChatAttachment {
  return { id: makeLocalId('attachment'), name, size: attachmentSizeText(bytes), status: ATTACHMENT_STATUS };
}

/** The first sentence of a text, blanks collapsed, at most 18 characters; empty when there is none. */
export function firstSentence(text: string): string {
  const first = text
    .split(/[\n。！？!?；;]/)
    .map((part) => part.replace(/\s+/g, ' ').trim())
    .find((part) => part !== '');
  return first ? [...first].slice(0, TAB_LABEL_MAX).join('') : '';
}

/** A tab's label: the first user message's first sentence, else "新对话". */
export function tabLabelOf(messages: readonly ChatMessage[]): string {
  const firstUser = messages.find((message) => message.role === 'user');
  return (firstUser && firstSentence(firstUser.content)) || NEW_CHAT_LABEL;
}

/** Messages read from a saved state: only well-formed records, none still streaming. */
export function restoredMessages(value: unknown): ChatMessage[] {
  if (!Array.isArray(value)) return [];
  const messages: ChatMessage[] = [];
  for (const item of value) {
    if (item === null || typeof item !== 'object') continue;
    const record = item as Partial<ChatMessage>;
    if (typeof record.id !== 'string' || (record.role !== 'user' && record.role !== 'assistant')) continue;
    const message: ChatMessage = { id: record.id, role: record.role, content: typeof record.content === 'string' ? record.content : '' };
    if (Array.isArray(record.quickReplies)) message.quickReplies = record.quickReplies.filter((reply): reply is string => typeof reply === 'string').slice(0, 3);
    if (record.feedback === 'like' || record.feedback === 'dislike') message.feedback = record.feedback;
    // A run cannot outlive the page: a reply saved mid-stream is finished as it stands.
    if (record.role === 'assistant') message.streaming = false;
    messages.push(message);
  }
  return messages;
}
