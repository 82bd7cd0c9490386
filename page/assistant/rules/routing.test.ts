import { describe, expect, it } from 'vitest';
import { isMemoToTask, readPrimaryIntent, readTodoIntent } from './routing';

describe('primary intent', () => {
  it.each([
    ['JSON wrapped in prose', '好的，结果如下：{"intent":"memo","reason":"记录"} 以上。', '随便说说', 'memo'],
    ['JSON in a code fence', '```json\n{"intent": "todo", "reason": "创建"}\n```', '你好', 'todo'],
    ['upper-case value with blanks', '{"intent":" CHAT "}', '帮我执行这个任务', 'chat'],
    ['unknown value falls to the keywords', '{"intent":"task"}', '帮我写一份周报', 'dotodo'],
    ['memo to task is a task request', '', '把备忘录转成待办', 'todo'],
    ['memo from a memo phrase', '', '帮我记一下 明天带伞', 'memo'],
    ['a memo phrase with a task from the memo', '', '根据备忘录帮我记一下任务', 'todo'],
    ['a memo phrase about the memo itself stays out of memo', '', '根据备忘录帮我记一下', 'chat'],
    ['execution phrase wins over task words', '', '确认执行这个任务', 'dotodo'],
    ['todo in any case, blanks removed', 'not json', '创建 TO DO', 'todo'],
    ['apply word', '', '帮我应用', 'todo'],
    ['plain chat', 'garbage', '今天天气怎么样', 'chat'],
    ['an array is no answer', '["memo"]', '讲个笑话', 'chat'],
    ['an object inside an array is read', '[{"intent":"memo"}]', '讲个笑话', 'memo'],
    ['the answer\'s words count too', '[{"intent":"todo"}]', '讲个笑话', 'todo'],
    ['cut JSON', '{"intent":"chat"', '讲个笑话', 'chat'],
  ])('%s', (_name, answer, input, expected) => {
    expect(readPrimaryIntent(answer, input)).toBe(expected);
  });

  it('reads a memo-to-task phrase in linear time on a hostile text', () => {
    const hostile = '备忘录'.repeat(20000);
    const started = performance.now();
    expect(isMemoToTask(hostile)).toBe(false);
    expect(isMemoToTask(`${hostile}任务`)).toBe(true);
    // Not a timing target: a quadratic scan of this text would take seconds, not milliseconds.
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe('task action', () => {
  it.each([
    ['todoIntent field', '{"todoIntent":"delete"}', '随便', 'delete'],
    ['intent field when todoIntent is unknown', '{"todoIntent":"x","intent":"query"}', '随便', 'query'],
    ['apply before everything', '', '确认删除并入库', 'apply'],
    ['decompose before delete', '', '把这个任务拆成步骤，不要太细', 'decompose'],
    ['delete', '', '取消明天的会', 'delete'],
    ['update', '', '把周报改到周五', 'update'],
    ['query in English', '', 'Show my list', 'query'],
    ['create by default', 'nonsense', '明天下午3点开会', 'create'],
  ])('%s', (_name, answer, input, expected) => {
    expect(readTodoIntent(answer, input)).toBe(expected);
  });
});
