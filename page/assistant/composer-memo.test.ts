import { describe, expect, test } from 'vitest';
import { saveComposerMemo, type ComposerMemoDeps } from './composer-memo';
import type { ServiceMemo } from './memo-record';

function deps(overrides: Partial<ComposerMemoDeps> = {}) {
  const created: unknown[] = [];
  const announced: unknown[] = [];
  const base: ComposerMemoDeps = {
    token: () => 'token',
    createMemo: async (body) => {
      created.push(body);
      return { id: 'memo-1', ...body } as unknown as ServiceMemo;
    },
    announce: (memo) => void announced.push(memo),
    ...overrides,
  };
  return { base, created, announced };
}

describe('加入备忘录', () => {
  test('the prompt becomes a manual memo titled by its first line', async () => {
    const { base, created, announced } = deps();
    const text = '\n  周五   前准备季度复盘材料，包括销售数据、客户反馈和下季度计划汇总\n第二行';
    expect(await saveComposerMemo(text, base)).toEqual({ ok: true, text: '已加入备忘录' });
    expect(created).toEqual([{ title: '周五 前准备季度复盘材料，包括销售数据、客户反馈和下季度...', content: text, source: 'manual', sourceKey: 'manual' }]);
    expect(announced).toHaveLength(1);
  });

  test.each([
    ['an empty prompt', '  ', {}, { ok: false, kind: 'warning', text: '空内容不用存备忘录' }],
    ['signed out', '记一下', { token: () => null }, { ok: false, kind: 'warning', text: '请先登录后再加入备忘录' }],
    ['a refusal with a message', '记一下', { createMemo: async () => Promise.reject(new Error('备忘录太长')) }, { ok: false, kind: 'error', text: '备忘录太长' }],
    ['a refusal without one', '记一下', { createMemo: async () => Promise.reject(new Error('')) }, { ok: false, kind: 'error', text: '加入备忘录失败' }],
  ] as const)('%s', async (_name, text, overrides, expected) => {
    const { base, announced } = deps(overrides as Partial<ComposerMemoDeps>);
    expect(await saveComposerMemo(text, base)).toEqual(expected);
    expect(announced).toEqual([]);
  });
});
