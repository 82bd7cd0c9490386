import { type AgentCall, textOf } from "./agent-call.js";
import { fallbackNextStep, isJsonObject, type NextStepInput, normaliseExecutionInput, readExecutionReview } from "./shared-rules.js";

const CONFIRMED = /确认执行|继续执行|确认继续|我确认|按这个做/;

/**
 * The review of a "帮我执行" request by the shared rules; a confirmation phrase lifts the need to
 * confirm again, while the risk and its reasons stay.
 */
export function answerDotodoReview(call: AgentCall): string {
  const review = readExecutionReview(null, call.input);
  const confirmed = CONFIRMED.test(normaliseExecutionInput(call.input));
  return JSON.stringify(review.riskLevel === "high" && confirmed ? { ...review, requiresConfirmation: false, executionInstruction: "用户已确认风险，在说明的范围内谨慎给出可复制的内容，不声称已经实际删除、修改或发送。" } : review);
}

/** The next step by the keyword groups the page falls back on. */
export function answerNextStep(call: AgentCall): string {
  const json = call.inputJson ?? {};
  const task = isJsonObject(json.task) ? json.task : {};
  const input: NextStepInput = {
    selectedDate: textOf(json.selectedDate),
    task,
    targetSubtask: isJsonObject(json.targetSubtask) ? json.targetSubtask : null,
    subtasks: Array.isArray(json.subtasks) ? json.subtasks.filter(isJsonObject) : [],
  };
  return JSON.stringify(fallbackNextStep(input));
}
