import { describe, expect, it } from 'vitest';
import { readClarification } from './clarification';
import type { TodoIntent } from './routing';

describe('clarification', () => {
  it.each<[TodoIntent, boolean]>([
    ['create', true],
    ['query', true],
    ['apply', true],
    ['delete', false],
    ['update', false],
    ['decompose', false],
  ])('without an answer, %s continues: %s', (todoIntent, continues) => {
    const record = readClarification('模型没有返回 JSON', todoIntent);
    expect(record.canContinue).toBe(continues);
    expect(record.needsClarification).toBe(!continues);
    expect(record.missingFields).toEqual(continues ? [] : ['准确的目标任务']);
    expect(record.target.source).toBe('none');
  });

  it('an answer without canContinue for a delete still blocks', () => {
    const record = readClarification('{"summary":"删除周报","target":{"title":"周报"}}', 'delete');
    expect(record).toMatchObject({ canContinue: false, needsClarification: true, summary: '删除周报' });
  });

  it('reads every field, dropping empty defaults and unknown values', () => {
    const record = readClarification(
      JSON.stringify({
        canContinue: true,
        missingFields: ['', ' 截止时间 '],
        defaultsUsed: [{ field: 'dueAt', value: '今天 18:00', reason: '默认' }, { field: '', value: '', reason: '' }, 'x'],
        target: { id: 42, ids: ['a', 7, ''], title: ' 周报 ', titles: ['周报'], source: 'cache' },
        risk_level: 'Medium',
        risk_reasons: ['目标不唯一'],
        risk_summary: '可能改错',
      }),
      'update',
    );
    expect(record).toEqual({
      canContinue: true,
      needsClarification: false,
      missingFields: ['截止时间'],
      clarificationQuestion: '',
      defaultsUsed: [{ field: 'dueAt', value: '今天 18:00', reason: '默认' }],
      target: { id: '42', ids: ['a', '7'], title: '周报', titles: ['周报'], source: 'none' },
      riskLevel: 'medium',
      riskReasons: ['目标不唯一'],
      riskSummary: '可能改错',
      summary: '',
    });
  });
});
