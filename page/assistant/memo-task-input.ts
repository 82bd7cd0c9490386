// The input that asks the assistant to turn chosen memos into tasks, one task per memo, and the
// shorter text the chat shows for it.
import type { RequestedMemo } from './chat-requests';

const INSTRUCTION_LINES = [
  '请把下面每条备忘录分别转换成一条独立任务。',
  '每条备忘录只能生成一条 create 任务，备忘录之间互相独立，不能把一条备忘录当成另一条任务的子任务。',
  '备忘录标题优先作为任务标题；备忘录正文只能作为对应任务的 notes，不要从正文自动拆成 subtasks，除非用户明确要求拆分。',
  '不要合并备忘录，不要建立父任务/子任务关系。',
];

const DISPLAY_MAX = 36;

function shortName(memo: RequestedMemo): string {
  const name = (memo.title || memo.content || '未命名备忘录').replace(/\s+/g, ' ').trim();
  return [...name].slice(0, DISPLAY_MAX).join('');
}

export function memoTasksInput(memos: readonly RequestedMemo[]): string {
  const blocks = memos.map((memo, index) =>
    [`备忘录 ${index + 1}`, `标题：${memo.title || `备忘录 ${index + 1}`}`, `内容：${memo.content || '无正文'}`].join('\n'),
  );
  return [INSTRUCTION_LINES.join('\n'), ...blocks].join('\n\n');
}

export function memoTasksDisplay(memos: readonly RequestedMemo[]): string {
  if (memos.length === 1) return `我有一条备忘录，内容是「${shortName(memos[0]!)}」，帮我创建一条 todo`;
  const list = memos.map((memo, index) => `${index + 1}. ${shortName(memo)}`).join('；');
  return `我有${memos.length}条备忘录，内容分别是：${list}，帮我创建 todo`;
}

/** The new tab's label: the first memo's title (18 characters), else "备忘录创建任务". */
export function memoTasksTabLabel(memos: readonly RequestedMemo[]): string {
  const title = memos[0]?.title.trim() ?? '';
  return title ? [...title].slice(0, 18).join('') : '备忘录创建任务';
}
