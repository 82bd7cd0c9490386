import { describe, expect, it } from 'vitest';
import { composeReply, parseAiResponse } from './reply-protocol';

const now = () => new Date(2027, 2, 10, 8, 0);

describe('composing a reply', () => {
  it('writes text, operations and prompts separated by blank lines and reads back', () => {
    const reply = composeReply('📝 已生成任务草稿', [{ action: 'create', task: { title: '开会' } }], ['a', 'b', 'c']);
    expect(reply.split('\n\n')).toHaveLength(3);
    const parsed = parseAiResponse(reply, now());
    expect(parsed.content).toBe('📝 已生成任务草稿');
    expect(parsed.quickReplies).toEqual(['a', 'b', 'c']);
    expect(parsed.operations).toMatchObject([{ action: 'create', task: { title: '开会' } }]);
  });

  it.each([
    ['', '我已经处理好了。'],
    ['<todoOperations>[{"action":"delete"}]</todoOperations>', '我已经处理好了。'],
    ['**  **', '我已经处理好了。'],
    ['好的<quickPrompts>["x"]</quickPrompts>', '好的'],
  ])('the text %j is written as %j, without blocks of its own', (text, written) => {
    expect(composeReply(text, [], ['a'])).toBe(`${written}\n\n<quickPrompts>["a"]</quickPrompts>`);
  });
});

describe('reading a reply', () => {
  it.each([
    ['plain text', '你好', '你好', 0, []],
    [
      'operations from every block, work blocks as upserts',
      '好\n<todoOperations>[{"action":"create","task":{"title":"A"}}]</todoOperations>\n<work>{"title":"B"}</work><todoOperations>[{"action":"noop"},"x"]</todoOperations><work>not json</work>',
      '好',
      3,
      [],
    ],
    ['only the first prompts block, trimmed, three at most', '<quickPrompts>[" 1 ","",2,"3","4","5"]</quickPrompts><quickPrompts>["z"]</quickPrompts>ok', 'ok', 0, ['1', '3', '4']],
    ['an unterminated block removes the rest', '前面<todoOperations>[{"action":"create"', '前面', 0, []],
    ['stray closing tags are removed', '文字</todoOperations></quickPrompts>', '文字', 0, []],
    ['a block body that is not an array counts for nothing', '<todoOperations>{"action":"noop"}</todoOperations>x', 'x', 0, []],
  ])('%s', (_name, reply, content, operationCount, quickReplies) => {
    const parsed = parseAiResponse(reply, now());
    expect(parsed.content).toBe(content);
    expect(parsed.operations).toHaveLength(operationCount);
    expect(parsed.quickReplies).toEqual(quickReplies);
  });

  it.each([
    ['<work>{"title":"A"}</work><work>{"title":"B"}</work>', '已提取 2 个任务草稿，待你确认。'],
    ['<todoOperations>[{"action":"delete","targetId":"1"},{"action":"update","targetId":"2","patch":{}}]</todoOperations>', '已更新右侧任务卡片。'],
    ['<todoOperations>[{"action":"delete","targetId":"1"}]</todoOperations>', '已移除匹配任务卡片。'],
    ['<quickPrompts>["a"]</quickPrompts>', '已分析当前输入，右侧任务卡片暂无变更。'],
  ])('empty content of %s reads %s', (reply, content) => {
    expect(parseAiResponse(reply, now()).content).toBe(content);
  });

  it('never throws on hostile input', () => {
    for (const reply of ['<work>'.repeat(5000), '</work>'.repeat(5000), '<todoOperations>[' + '['.repeat(5000), '{'.repeat(9000)]) {
      expect(() => parseAiResponse(reply, now())).not.toThrow();
    }
  });
});
