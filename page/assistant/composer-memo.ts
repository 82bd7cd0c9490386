// "加入备忘录" in the composer: the prompt as it stands becomes a memo of the user's own.
import { memoTitleFromContent } from './memo-from-chat';
import type { ServiceMemo } from './memo-record';

export const EMPTY_MEMO_TEXT = '空内容不用存备忘录';
export const MEMO_SIGN_IN_TEXT = '请先登录后再加入备忘录';
export const MEMO_ADDED_TEXT = '已加入备忘录';
export const MEMO_FAILED_TEXT = '加入备忘录失败';

export interface ComposerMemoDeps {
  token: () => string | null;
  createMemo: (body: { title: string; content: string; source: 'manual'; sourceKey: 'manual' }) => Promise<ServiceMemo>;
  /** Puts the memo into the memo cache, announces it to the page and reports it. */
  announce: (memo: ServiceMemo) => Promise<void> | void;
}

export type ComposerMemoOutcome = { ok: true; text: string } | { ok: false; kind: 'warning' | 'error'; text: string };

export async function saveComposerMemo(prompt: string, deps: ComposerMemoDeps): Promise<ComposerMemoOutcome> {
  if (!prompt.trim()) return { ok: false, kind: 'warning', text: EMPTY_MEMO_TEXT };
  if (!deps.token()) return { ok: false, kind: 'warning', text: MEMO_SIGN_IN_TEXT };
  try {
    const memo = await deps.createMemo({ title: memoTitleFromContent(prompt), content: prompt, source: 'manual', sourceKey: 'manual' });
    await deps.announce(memo);
    return { ok: true, text: MEMO_ADDED_TEXT };
  } catch (error) {
    return { ok: false, kind: 'error', text: (error instanceof Error && error.message.trim()) || MEMO_FAILED_TEXT };
  }
}
