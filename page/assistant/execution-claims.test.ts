import { describe, expect, it } from 'vitest';
import { checkedExecutionReply, makesStorageClaim, safeExecutionReply } from './execution-claims';
import { ruleBasedExecutionReview } from './rules/execution-review';

describe('storage claims in an execution reply', () => {
  it.each([
    ['已为你执行并应用', true],
    ['我已经为你执行了', false],
    ['已为你安排好并执行', true],
    ['已经帮你执行完这个任务', true],
    ['任务已入库', true],
    ['已成功入库', true],
    ['已应用任务「周报」', true],
    ['我已创建任务', true],
    ['任务已保存', true],
    ['已正式写入', true],
    ['当前状态为进行中', true],
    ['状态：已标记', true],
    ['已将它标记为「已完成', true],
    ['标记为“已完成”', true],
    ['任务 ID 是 42', true],
    ['任务id', true],
    ['ID: 123e4567-e89b-12d3-a456-426614174000', true],
    ['标题：周报\n开始时间：今天 09:00\n截止时间：今天 18:00', true],
    ['标题：周报\r\n\r\n开始时间：今天\r\n结束时间：明天', true],
    [`标题：周报${'。'.repeat(200)}开始时间：今天\n截止时间：明天`, false],
    ['开始时间：今天\n标题：周报\n截止时间：明天', false],
    ['📝 周报草稿\n• 本周完成登录改版\n• 下周计划：发布', false],
    ['你可以在任务卡片里执行这些步骤', false],
  ])('%j → %s', (reply, claims) => {
    expect(makesStorageClaim(reply)).toBe(claims);
  });

  it('stays linear on long hostile texts', () => {
    const texts = ['已执行'.repeat(2000), '已'.repeat(50000), '标题：开始时间：'.repeat(5000), '任务 '.repeat(20000)];
    const started = performance.now();
    for (const text of texts) makesStorageClaim(text);
    // A backtracking `已.*执行.*任务` takes seconds on the first text; this guards the shape, not a target.
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe('safe replies', () => {
  const lowRisk = ruleBasedExecutionReview('写一首诗');
  it.each([
    [{ ...lowRisk, requiresConfirmation: true }, '这个请求我不会直接执行，先需要你确认风险。\n\n风险点：\n1. 这个请求可能影响外部文件、系统或他人数据。\n\n如果你确认继续，请回复“确认执行”，我再按确认后的范围继续处理。'],
    [{ ...lowRisk, requiresConfirmation: true, riskReasons: ['不可逆', '涉及客户'] }, '这个请求我不会直接执行，先需要你确认风险。\n\n风险点：\n1. 不可逆\n2. 涉及客户\n\n如果你确认继续，请回复“确认执行”，我再按确认后的范围继续处理。'],
    [{ ...lowRisk, needsClarification: true, summary: '', clarificationQuestion: '' }, '这个任务我不能直接代替你完成。\n\n这个任务还缺少可执行信息。请告诉我你希望 AI 具体产出什么，我再继续处理。'],
    [{ ...lowRisk, executable: false, summary: '写周报缺少必要上下文', clarificationQuestion: '覆盖哪个周期？' }, '写周报缺少必要上下文\n\n覆盖哪个周期？'],
    [lowRisk, '我不会把“帮我执行”当作任务入库或应用。这个请求可以继续处理为文本、方案、草稿或步骤，请告诉我你希望我具体产出什么。'],
  ])('%#', (review, reply) => {
    expect(safeExecutionReply(review)).toBe(reply);
  });

  it('a clean draft passes, a claiming one does not', () => {
    expect(checkedExecutionReply(lowRisk, '• 第一步')).toBe('• 第一步');
    expect(checkedExecutionReply(lowRisk, '已入库')).toBe(safeExecutionReply(lowRisk));
  });
});
