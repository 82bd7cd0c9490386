// The three follow-up inputs under a reply: the suggestion agent's list cleaned of anything the
// user could not send as is, topped up with fallbacks that fit the run's outcome.
import { readJsonArray } from './rules/json-answer';
import { removeBlanks, stripMarkup } from './rules/markup';
import type { EverydayActivity } from './rules/execution-review';

export const SUGGESTION_COUNT = 3;
export const SUGGESTION_MAX_LENGTH = 32;
export const GENERAL_SUGGESTIONS = ['继续帮我细化一下', '查看今天的任务', '把这个整理成任务'] as const;

const CONFIRMATION_SUGGESTIONS = ['确认执行这个范围', '先帮我缩小范围', '改成只输出步骤'];
const BLOCKED_SUGGESTIONS: Record<EverydayActivity, string[]> = {
  sleep: ['帮我做睡前准备清单', '帮我写提醒文案', '帮我做作息安排'],
  meeting: ['帮我准备会议议程', '帮我写发言提纲', '帮我做会前清单'],
  games: ['帮我做游戏计划', '帮我整理游戏攻略', '帮我写邀请文案'],
  meals: ['帮我写邀约文案', '帮我整理地点选择', '帮我做菜单建议'],
  sport: ['帮我做训练计划', '帮我写提醒文案', '帮我做打卡清单'],
  other: ['帮我整理执行计划', '帮我写提醒文案', '帮我做准备清单'],
};

/** What the fallbacks depend on: an execution that needs confirmation, one blocked otherwise, or anything else. */
export type SuggestionSituation =
  | { kind: 'confirmation' }
  | { kind: 'blocked'; activity: EverydayActivity }
  | { kind: 'general' };

export function fallbackSuggestions(situation: SuggestionSituation): string[] {
  const specific =
    situation.kind === 'confirmation'
      ? CONFIRMATION_SUGGESTIONS
      : situation.kind === 'blocked'
        ? BLOCKED_SUGGESTIONS[situation.activity]
        : [];
  return [...specific, ...GENERAL_SUGGESTIONS];
}

// Checked only on texts of at most 32 characters, so `需要.*吗$` stays cheap.
const ASSISTANT_VOICE =
  /请明确|需要我|是否需要我|我可以|我会|我将|你希望AI|希望AI|告诉我|请告诉|用户|助手|系统|agent|模型|产出的内容类型|例如[:：]|[？?]$|需要.*吗$/i;

/** The candidate as the user would send it, or "" when it cannot be offered. */
export function cleanSuggestion(candidate: string): string {
  const clean = removeBlanks(stripMarkup(candidate));
  if (clean === '' || Array.from(clean).length > SUGGESTION_MAX_LENGTH) return '';
  return ASSISTANT_VOICE.test(clean) ? '' : clean;
}

/** The agent's answer (null when the call failed) read into exactly three suggestions. */
export function pickSuggestions(answer: string | null, situation: SuggestionSituation): string[] {
  const parsed = (answer === null ? null : readJsonArray(answer)) ?? [];
  const candidates = [...parsed.filter((item): item is string => typeof item === 'string'), ...fallbackSuggestions(situation)];
  const picked: string[] = [];
  for (const candidate of candidates) {
    const clean = cleanSuggestion(candidate);
    if (clean !== '' && !picked.includes(clean)) picked.push(clean);
    if (picked.length === SUGGESTION_COUNT) break;
  }
  return picked;
}
