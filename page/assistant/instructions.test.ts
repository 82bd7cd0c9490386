import { describe, expect, it } from 'vitest';
import { AGENT_KEYS, OPENING_LINES, OUTPUT_FORMAT_LINES, buildInstruction, instructionLines } from './instructions';
import { TIMING_EXAMPLES, weekTable } from './time-facts';

describe('agent instructions', () => {
  it.each(AGENT_KEYS)('%s opens with its line, names Quorvel and holds its output format', (key) => {
    const text = buildInstruction(key, new Date(2027, 2, 10, 14, 5));
    expect(text.split('\n')[0]).toBe(OPENING_LINES[key]);
    expect(text).toContain('Quorvel');
    const format = OUTPUT_FORMAT_LINES[key];
    if (format) expect(text.split('\n')).toContain(format);
  });

  it('keeps the fixed output lines word for word', () => {
    expect(OUTPUT_FORMAT_LINES.intent).toBe('输出格式必须严格为：{"intent":"chat|todo|dotodo|memo","reason":"不超过20字的中文原因"}');
    expect(OUTPUT_FORMAT_LINES.todoIntent).toBe(
      '输出格式必须严格为：{"todoIntent":"create|delete|update|query|decompose|apply","targetHint":"用户提到的任务目标或空字符串","reason":"不超过20字的中文原因"}',
    );
    expect(OUTPUT_FORMAT_LINES.clarify).toBe('输出 JSON 必须额外包含："riskLevel": null|"low"|"medium"|"high", "riskReasons": [], "riskSummary": ""。');
  });

  it('the week table of a Wednesday starts two days back on Monday', () => {
    expect(weekTable(new Date(2027, 2, 10, 23, 59))).toBe(
      '周一=2027-03-08，周二=2027-03-09，周三=2027-03-10，周四=2027-03-11，周五=2027-03-12，周六=2027-03-13，周日=2027-03-14',
    );
    expect(weekTable(new Date(2026, 11, 30))).toContain('周一=2026-12-28，');
  });

  it('the executor and chat agent get the time facts of the call', () => {
    const wednesday = new Date(2027, 2, 10, 14, 5, 9);
    const executor = instructionLines('todoExecutor', wednesday);
    expect(executor).toContain('今天是：星期三');
    expect(executor).toContain('当前年份：2027');
    expect(executor.some((line) => line.includes('周一=2027-03-08'))).toBe(true);
    expect(executor.some((line) => line.includes(TIMING_EXAMPLES))).toBe(true);
    expect(executor.find((line) => line.startsWith('当前本地时间：'))).toContain('14:05:09');
    const chat = instructionLines('chat', wednesday);
    expect(chat).toContain('当前年份：2027');
    expect(chat.some((line) => line.startsWith('今天日期：2027'))).toBe(true);
  });

  it('the executor dates a bare weekday the way the page reads it', () => {
    const text = buildInstruction('todoExecutor');
    expect(text).toContain('如果本周的周X 是今天或已经过去，则指下周的周X');
    expect(text).not.toContain('周六”指本周');
  });
});
