import { describe, expect, it } from 'vitest';
import { fallbackNextStep, normaliseDisplayText, readNextStep, type NextStepInput } from './next-step';

const input = (title: string, description = '', subtask: string | null = null): NextStepInput => ({
  selectedDate: '2027-03-10',
  task: { id: 't1', title, description, priority: 'high', startAt: null, dueAt: null, source: 'AI 对话' },
  targetSubtask: subtask === null ? null : { id: 's1', name: subtask, completed: false },
  subtasks: [],
});

describe('next-step fallback', () => {
  it.each([
    ['写周报', 'document', '为「写周报」生成文档提纲'],
    ['竞品调研', 'research', '为「竞品调研」整理资料清单'],
    ['上周订单转化率突然下降', 'data', '为「上周订单转化率突然下降」列原因清单'],
    ['修复登录 Bug', 'code', '为「修复登录Bug」整理排查清单'],
    ['回复客户邮件', 'communication', '为「回复客户邮件」写沟通草稿'],
    ['评估两个供应商', 'decision', '为「评估两个供应商」生成对比表'],
    ['618 活动排期', 'operation', '为「618活动排期」整理执行清单'],
    ['解读合同条款', 'knowledge', '为「解读合同条款」整理执行清单'],
    ['买菜', 'general', '为「买菜」整理执行清单'],
    ['', 'general', '为「当前任务」整理执行清单'],
  ])('%s reads as %s', (title, taskType, displayText) => {
    expect(fallbackNextStep(input(title))).toMatchObject({ taskType, displayText, estimatedMinutes: 25, targetType: 'task' });
  });

  it('cuts a long title in the display text but keeps it whole in the full text', () => {
    const step = fallbackNextStep(input('公司周末团建策划文档以及预算表格'));
    expect(step.displayText).toBe('为「公司周末团建策划文档以及...」生成文档提纲');
    expect(step.fullText.startsWith('为「公司周末团建策划文档以及预算表格」生成一份一/二级文档提纲')).toBe(true);
  });

  it('a target subtask adds its line and is searched for keywords', () => {
    const step = fallbackNextStep(input('准备发布', '', '写发布邮件'));
    expect(step.taskType).toBe('communication');
    expect(step.targetType).toBe('subtask');
    expect(step.fullText.endsWith('\n当前优先子任务：「写发布邮件」。输出时先围绕这个子任务给出第一版可交付内容。')).toBe(true);
  });

  it('a title that reads as a question falls back to the fixed display text', () => {
    expect(fallbackNextStep(input('是否续约')).displayText).toBe('为「当前任务」整理执行清单');
  });
});

describe('display text', () => {
  it.each([
    ['为「周报」生成文档目录。', '为「周报」生成文档目录'],
    ['**为「周报」 生成 目录**！', '为「周报」生成目录'],
    ['需要我为你生成目录吗', ''],
    ['为周报生成目录？', ''],
    ['推进这个任务', ''],
    ['打开文件夹', ''],
    [`为${'长'.repeat(40)}生成目录`, ''],
  ])('%s', (text, expected) => {
    expect(normaliseDisplayText(text)).toBe(expected);
  });
});

describe('reading the next-step answer', () => {
  it('takes the answer fields, clamps the minutes and keeps the subtask target', () => {
    const step = readNextStep(
      '```json\n{"display_text":"为「周报」生成目录","full_text":"<b>为「周报」生成目录</b>","task_type":"document","estimated_minutes":90}\n```',
      input('周报', '', '列数据'),
    );
    expect(step).toEqual({
      displayText: '为「周报」生成目录',
      fullText: '为「周报」生成目录',
      taskType: 'document',
      targetType: 'subtask',
      estimatedMinutes: 60,
    });
  });

  it.each(['', '随便说点什么', '[1,2]', '{"displayText":', 'null'])('garbage %j gives the fallback', (answer) => {
    expect(readNextStep(answer, input('写周报'))).toEqual(fallbackNextStep(input('写周报')));
  });

  it('unusable fields fall back one by one', () => {
    const step = readNextStep('{"displayText":"需要我帮你吗","taskType":"poetry","estimatedMinutes":0,"targetType":"subtask"}', input('写周报'));
    expect(step).toMatchObject({ displayText: '为「写周报」生成文档提纲', taskType: 'document', estimatedMinutes: 25, targetType: 'subtask' });
    expect(readNextStep('{"estimatedMinutes":5}', input('x')).estimatedMinutes).toBe(15);
  });
});
