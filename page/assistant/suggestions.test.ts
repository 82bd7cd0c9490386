import { describe, expect, it } from 'vitest';
import { cleanSuggestion, fallbackSuggestions, pickSuggestions } from './suggestions';

describe('suggestions', () => {
  it.each([
    ['帮我 改到 明天', '帮我改到明天'],
    ['**查看今天的任务**', '查看今天的任务'],
    ['需要我帮你细化吗', ''],
    ['要不要改到明天？', ''],
    ['我可以帮你写周报', ''],
    ['你希望 AI 写什么', ''],
    ['例如：写周报', ''],
    ['需要改时间吗', ''],
    ['让Agent帮我写', ''],
    ['写'.repeat(33), ''],
    ['写'.repeat(32), '写'.repeat(32)],
    ['   ', ''],
  ])('%j is offered as %j', (candidate, clean) => {
    expect(cleanSuggestion(candidate)).toBe(clean);
  });

  it.each([
    ['three identical ones count once', '["改到明天","改到明天","改到明天"]', { kind: 'general' } as const, ['改到明天', '继续帮我细化一下', '查看今天的任务']],
    ['a failed call gives only fallbacks', null, { kind: 'confirmation' } as const, ['确认执行这个范围', '先帮我缩小范围', '改成只输出步骤']],
    ['prose around the array', '建议：["帮我写议程"] 完毕', { kind: 'blocked', activity: 'meeting' } as const, ['帮我写议程', '帮我准备会议议程', '帮我写发言提纲']],
    ['not an array', '{"a":1}', { kind: 'blocked', activity: 'sleep' } as const, ['帮我做睡前准备清单', '帮我写提醒文案', '帮我做作息安排']],
    ['non-strings are skipped', '[1,null,"帮我改时间",{"x":1}]', { kind: 'general' } as const, ['帮我改时间', '继续帮我细化一下', '查看今天的任务']],
  ])('%s', (_name, answer, situation, expected) => {
    expect(pickSuggestions(answer, situation)).toEqual(expected);
  });

  it.each([
    ['games', '帮我做游戏计划'],
    ['meals', '帮我写邀约文案'],
    ['sport', '帮我做训练计划'],
    ['other', '帮我整理执行计划'],
  ] as const)('blocked %s starts with its own fallbacks', (activity, first) => {
    expect(fallbackSuggestions({ kind: 'blocked', activity })[0]).toBe(first);
  });
});
