// The suggested next step for a task of the today view, asked of the next-step agent.
import { loadSettings } from './agents';
import { AgentRunner, type CompletionCaller } from './agent-runner';
import { loadUserPreferences } from './preferences';
import { readNextStep, type NextStep, type NextStepInput } from './rules/next-step';

export type { NextStep, NextStepInput } from './rules/next-step';
export { fallbackNextStep } from './rules/next-step';

export interface NextStepOptions {
  complete?: CompletionCaller;
  signal?: AbortSignal;
}

/**
 * Asks the agent with the task as JSON (no tasks, drafts or history). An unusable answer gives the
 * keyword fallback; a failed call rejects, so the caller can keep its own local suggestion.
 */
export async function generateTodayNextStep(
  input: NextStepInput,
  token: string | null | undefined,
  options: NextStepOptions = {},
): Promise<NextStep> {
  const runner = new AgentRunner({
    settings: loadSettings(),
    token,
    tasks: [],
    draftTasks: [],
    taskGroups: [],
    history: [],
    preferences: loadUserPreferences(),
    complete: options.complete,
    signal: options.signal,
  });
  const answer = await runner.call('todayNextStep', JSON.stringify(input));
  return readNextStep(answer, input);
}
