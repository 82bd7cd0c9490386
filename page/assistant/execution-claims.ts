// What an execution reply must never say: that it stored, applied or created tasks. Only the task
// chain can do that, so such a reply is replaced by the safe reply. Every check is linear in the
// text's length (no `.*` between words), so a long hostile reply costs microseconds, not seconds.
import { isExecutionBlocked, type ExecutionReview } from './rules/execution-review';

const CLAIM_WORDS = [
  '已执行并应用',
  '已为你执行并应用',
  '已成功入库',
  '成功入库',
  '已入库',
  '任务已入库',
  '已应用任务',
  '应用任务「',
  '已创建任务',
  '成功创建任务',
  '任务已保存',
  '正式写入',
  '写入数据库',
  '保存到任务',
  '当前状态为',
];
const CLAIM_PATTERNS = [
  /标记为[「“"'‘『]?已完成/,
  /任务\s*id/,
  /id\s*[:：]\s*[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12}/,
];
const FIELD_LISTING_SPAN = 160;

/** Whether the words occur in this order (with anything between): `a.*b.*c` without backtracking. */
export function occurInOrder(text: string, words: readonly string[]): boolean {
  let position = 0;
  for (const word of words) {
    const found = text.indexOf(word, position);
    if (found < 0) return false;
    position = found + word.length;
  }
  return true;
}

function labelPositions(text: string, label: RegExp): number[] {
  const positions: number[] = [];
  for (const match of text.matchAll(label)) positions.push((match.index ?? 0) + match[0].length);
  return positions;
}

/** 标题： followed within 160 characters by 开始时间：, then within 160 by 截止时间： or 结束时间：. */
export function hasFieldListing(text: string): boolean {
  const titles = labelPositions(text, /标题[:：]/g);
  if (titles.length === 0) return false;
  const starts = text.matchAll(/开始时间[:：]/g);
  const startPositions = Array.from(starts, (match) => ({ at: match.index ?? 0, end: (match.index ?? 0) + match[0].length }));
  const ends = Array.from(text.matchAll(/(?:截止|结束)时间[:：]/g), (match) => match.index ?? 0);
  // Two pointers over sorted positions: each list is walked once.
  let titleIndex = 0;
  let endIndex = 0;
  for (const start of startPositions) {
    while (titleIndex < titles.length && titles[titleIndex]! < start.at - FIELD_LISTING_SPAN) titleIndex += 1;
    const titleBefore = titleIndex < titles.length && titles[titleIndex]! <= start.at;
    if (!titleBefore) continue;
    while (endIndex < ends.length && ends[endIndex]! < start.end) endIndex += 1;
    if (endIndex < ends.length && ends[endIndex]! - start.end <= FIELD_LISTING_SPAN) return true;
  }
  return false;
}

export function makesStorageClaim(reply: string): boolean {
  const text = reply.toLowerCase();
  if (CLAIM_WORDS.some((word) => text.includes(word))) return true;
  if (occurInOrder(text, ['已为你', '执行']) || occurInOrder(text, ['已', '执行', '任务']) || occurInOrder(text, ['状态', '已标记'])) {
    return true;
  }
  return CLAIM_PATTERNS.some((pattern) => pattern.test(text)) || hasFieldListing(text);
}

/** The fixed reply for an execution that does not go ahead (or whose reply made a false claim). */
export function safeExecutionReply(review: ExecutionReview): string {
  if (review.requiresConfirmation) {
    const reasons = review.riskReasons.length > 0 ? review.riskReasons : ['这个请求可能影响外部文件、系统或他人数据。'];
    return [
      '这个请求我不会直接执行，先需要你确认风险。',
      '',
      '风险点：',
      ...reasons.map((reason, index) => `${index + 1}. ${reason}`),
      '',
      '如果你确认继续，请回复“确认执行”，我再按确认后的范围继续处理。',
    ].join('\n');
  }
  if (review.needsClarification || !review.executable) {
    return [
      review.summary || '这个任务我不能直接代替你完成。',
      '',
      review.clarificationQuestion || '这个任务还缺少可执行信息。请告诉我你希望 AI 具体产出什么，我再继续处理。',
    ].join('\n');
  }
  return '我不会把“帮我执行”当作任务入库或应用。这个请求可以继续处理为文本、方案、草稿或步骤，请告诉我你希望我具体产出什么。';
}

/** The reply shown for an execution: the safe reply when blocked or when the draft claims storage. */
export function checkedExecutionReply(review: ExecutionReview, draft: string | null): string {
  if (draft === null || isExecutionBlocked(review) || makesStorageClaim(draft)) return safeExecutionReply(review);
  return draft;
}
