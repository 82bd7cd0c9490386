import { describe, expect, it } from 'vitest';
import { ACTIVITY_QUESTIONS, isExecutionBlocked, readExecutionReview } from './execution-review';

const request = (body: string) =>
  `帮我执行这个任务：${body}\n执行边界：这是 dotodo 执行请求，不是创建、应用或入库任务；请不要声称任务已入库、已应用或生成任务 ID。`;

describe('execution review without an answer', () => {
  it.each([
    ['sleep with a schedule to write runs', request('睡觉前帮我写一份作息安排'), false, 'text_output'],
    ['games on Saturday asks what to produce', request('周六打游戏'), true, 'other'],
    ['a bare weekly report asks for context', request('周报'), true, 'text_output'],
    ['a weekly report with its period runs', request('写本周项目周报'), false, 'text_output'],
    ['deleting files needs confirmation', '帮我删除客户文件夹里的旧文件', true, 'file_deletion'],
    ['sending mail needs confirmation', '帮我发送邮件给老板', true, 'file_modification'],
  ])('%s', (_name, input, blocked, category) => {
    const review = readExecutionReview('', input);
    expect(isExecutionBlocked(review)).toBe(blocked);
    expect(review.executionCategory).toBe(category);
  });

  it('the boundary line does not count: its 入库 and 应用 never make a request risky', () => {
    expect(readExecutionReview(null, request('写一首诗')).riskLevel).toBe('low');
  });

  it('games get the games question and the missing output kind', () => {
    const review = readExecutionReview('not json', request('周六打游戏'));
    expect(review).toMatchObject({
      executable: false,
      needsClarification: true,
      missingInformation: ['希望 AI 产出的内容类型'],
      clarificationQuestion: ACTIVITY_QUESTIONS.games,
      summary: '缺少可由 AI 交付的产出',
    });
  });

  it.each([
    ['午睡', ACTIVITY_QUESTIONS.sleep],
    ['下午开会', ACTIVITY_QUESTIONS.meeting],
    ['晚上聚餐', ACTIVITY_QUESTIONS.meals],
    ['跑步', ACTIVITY_QUESTIONS.sport],
    ['逛街', ACTIVITY_QUESTIONS.other],
  ])('%s gets its own question', (activity, question) => {
    expect(readExecutionReview('', request(activity)).clarificationQuestion).toBe(question);
  });

  it('a bare weekly report lists the three missing items', () => {
    expect(readExecutionReview('', request('周报')).missingInformation).toEqual([
      '周报覆盖周期',
      '本周工作事项或关键数据',
      '提交对象或格式要求',
    ]);
  });
});

describe('execution review from an answer', () => {
  it('takes snake-case fields and derives the defaults', () => {
    const review = readExecutionReview(
      '结果：{"risk_level":"HIGH","risk_reasons":[" 不可逆 ",""],"execution_category":"file_deletion","missing_fields":["范围"]}',
      '删除旧文件',
    );
    expect(review).toMatchObject({
      riskLevel: 'high',
      riskReasons: ['不可逆'],
      executionCategory: 'file_deletion',
      executable: true,
      requiresConfirmation: true,
      needsClarification: true,
      missingInformation: ['范围'],
    });
  });

  it('an unknown category reads as other and a low answer stays executable', () => {
    const review = readExecutionReview('{"riskLevel":"medium","executionCategory":"poetry"}', '写一首诗');
    expect(review).toMatchObject({ riskLevel: 'low', executionCategory: 'other', requiresConfirmation: false });
    expect(isExecutionBlocked(review)).toBe(false);
  });

  it('overrides apply to a low-risk answer but never to a high-risk one', () => {
    expect(readExecutionReview('{"riskLevel":"low","executable":true}', '周六打游戏').executable).toBe(false);
    const high = readExecutionReview('{"riskLevel":"high","requiresConfirmation":false}', '周六打游戏');
    expect(high).toMatchObject({ executable: true, needsClarification: false, requiresConfirmation: false });
  });
});
