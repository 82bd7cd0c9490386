// A memo made from one chat sentence ("把明天开会的要点加入备忘录"): what of the sentence is the
// memo's content, its title, and the saving with the assistant's reply.
import { reportMemoCreated } from '../foundation/analytics/analytics-events';
import { pageEventBus } from '../foundation/event-bus';
import { createMemo } from './memo-api';
import { upsertCachedMemo } from './memo-cache';
import type { ServiceMemo } from './memo-record';

declare module '../foundation/event-bus' {
  interface PageEventMap {
    /** The assistant saved a memo the user asked for in the chat. */
    'memo:created': [memo: ServiceMemo];
  }
}

export const MEMO_SIGN_IN_REPLY = '请先登录后再创建备忘录。';
export const MEMO_MISSING_CONTENT_REPLY = '你想创建备忘录，但还缺少具体内容。把要记录的内容发我，我会直接保存。';
const TITLE_LENGTH = 28;
const DEFAULT_TITLE = '新的备忘录';

const POLITE = '(?:请帮我|帮我|请)?';
// "加入备忘录" and its kin at the end of the sentence.
const ADD_TO_MEMO = new RegExp(`^${POLITE}(?:把)?(.+?)(?:加入|添加到|保存到|存到|记到|写到)备忘录$`, 's');
// The earliest of these words starts the content.
const CONTENT_MARKER = /(?:内容|正文)(?:是|为)|备忘录(?:内容)?[：:]|记录一下|记(?:一下|下来|下)|写下/;
const LEADING_SEPARATORS = /^[，,：:\s]+/;
const LEADING_REQUEST = new RegExp(
  `^${POLITE}(?:创建|新建|添加到|加入到|保存到|存到|记录到|记到|写到|添加|加入|保存|存|记录|记|写)?(?:一条|一个)?备忘录(?:内容)?[，,。:：\\s]*`,
);
const REQUEST_ONLY = [
  new RegExp(`^${POLITE}(?:创建|新建|添加|加入|保存|存|记录|记|写)?(?:一条|一个)?备忘录(?:内容)?$`),
  new RegExp(`^${POLITE}(?:记一下|记录一下|写下|保存一下|存一下)$`),
];

function withoutTrailing(text: string, characters: RegExp): string {
  return text.replace(characters, '');
}

/** The memo's content, or null when the sentence only asks for a memo without saying what. */
export function memoContentFromSentence(sentence: string): string | null {
  const cleaned = withoutTrailing(sentence.trim(), /[。.!！]+$/).trim();
  const attempts: Array<() => string> = [
    () => ADD_TO_MEMO.exec(cleaned)?.[1] ?? '',
    () => {
      const marker = CONTENT_MARKER.exec(cleaned);
      return marker ? cleaned.slice(marker.index + marker[0].length).replace(LEADING_SEPARATORS, '') : '';
    },
    () => (LEADING_REQUEST.test(cleaned) ? cleaned.replace(LEADING_REQUEST, '') : ''),
    () => cleaned,
  ];
  let content = '';
  for (const attempt of attempts) {
    content = attempt().trim();
    if (content !== '') break;
  }
  const bare = withoutTrailing(sentence.replace(/\s+/g, ''), /[，,。:：]+$/);
  if (content === '' || REQUEST_ONLY.some((pattern) => pattern.test(bare))) return null;
  return content;
}

/** The first non-empty line, blanks collapsed, at most 28 characters and "...". */
export function memoTitleFromContent(content: string): string {
  const line = content
    .split(/\r?\n/)
    .map((item) => item.replace(/\s+/g, ' ').trim())
    .find((item) => item !== '');
  if (!line) return DEFAULT_TITLE;
  const characters = Array.from(line);
  return characters.length > TITLE_LENGTH ? `${characters.slice(0, TITLE_LENGTH).join('')}...` : line;
}

export interface ChatMemoResult {
  reply: string;
  memo: ServiceMemo | null;
}

/** Creates the memo a chat sentence asks for and answers the assistant's reply. */
export async function createMemoFromChatSentence(
  sentence: string,
  token: string | null | undefined,
  userId: string | null | undefined,
): Promise<ChatMemoResult> {
  if (!token) return { reply: MEMO_SIGN_IN_REPLY, memo: null };
  const content = memoContentFromSentence(sentence);
  if (content === null) return { reply: MEMO_MISSING_CONTENT_REPLY, memo: null };
  const title = memoTitleFromContent(content);
  try {
    const memo = await createMemo({ title, content, source: 'ai', sourceKey: 'ai' });
    await upsertCachedMemo(memo, 'home');
    pageEventBus.emit('memo:created', memo);
    reportMemoCreated({ token, userId }, { memoId: String(memo?.id ?? ''), memoSource: 'ai' });
    return { reply: `已为你创建备忘录：${title}`, memo };
  } catch (error) {
    const message = error instanceof Error && error.message.trim() !== '' ? error.message : '创建备忘录失败';
    return { reply: `我识别到你想创建备忘录，但保存失败：${message}`, memo: null };
  }
}
