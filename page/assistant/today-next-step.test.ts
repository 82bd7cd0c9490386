import { describe, expect, it } from 'vitest';
import type { CompletionRequest } from './ai-client';
import { OPENING_LINES } from './instructions';
import { generateTodayNextStep, type NextStepInput } from './today-next-step';

const input: NextStepInput = {
  selectedDate: '2027-03-10',
  task: { id: 't1', title: '上周订单转化率突然下降', description: '', priority: 'high', startAt: 1, dueAt: 2, source: 'AI 对话' },
  targetSubtask: null,
  subtasks: [],
};

describe('today next step', () => {
  it('asks the next-step agent with the task as JSON and reads its answer', async () => {
    const requests: CompletionRequest[] = [];
    const step = await generateTodayNextStep(input, 'token-1', {
      complete: async (request) => {
        requests.push(request);
        return {
          text: '{"displayText":"为「订单转化率下降」列原因清单","fullText":"列出原因","taskType":"data","targetType":"task","estimatedMinutes":20}',
          usage: null,
        };
      },
    });
    expect(step).toEqual({
      displayText: '为「订单转化率下降」列原因清单',
      fullText: '列出原因',
      taskType: 'data',
      targetType: 'task',
      estimatedMinutes: 20,
    });
    const [request] = requests;
    expect(request!.temperature).toBe(0);
    expect(request!.token).toBe('token-1');
    expect(request!.url.endsWith('/ai/chat/completions')).toBe(true);
    expect(request!.messages.map((message) => message.role)).toEqual(['system', 'system', 'user']);
    expect(request!.messages[0]!.content.split('\n')[0]).toBe(OPENING_LINES.todayNextStep);
    expect(JSON.parse(request!.messages[2]!.content)).toEqual(input);
    expect(JSON.parse(request!.messages[1]!.content.split('\n').at(-1)!)).toMatchObject({ persistedTasks: [], draftTasks: [] });
  });

  it('an unusable answer gives the fallback and a failed call rejects', async () => {
    const step = await generateTodayNextStep(input, 'token-1', { complete: async () => ({ text: '好的', usage: null }) });
    expect(step).toMatchObject({ displayText: '为「上周订单转化率突然下降」列原因清单', taskType: 'data', estimatedMinutes: 25 });
    await expect(generateTodayNextStep(input, null)).rejects.toThrow('请先登录后再使用 AI');
  });
});
