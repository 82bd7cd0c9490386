import type { AgentCall } from "./agent-call.js";
import { answerApplyReview } from "./apply-review.js";
import { answerClarify } from "./clarify.js";
import { draftTasksOf, persistedTasksOf } from "./context-tasks.js";
import { answerExecutor } from "./executor.js";
import { writeFinalResponse } from "./final-response.js";
import { answerIntent } from "./intent.js";
import { answerDotodoReview, answerNextStep } from "./review-and-next-step.js";
import { answerSuggestions } from "./suggestions.js";
import { writeChat, writeDotodo, writeMemo } from "./talk.js";
import { answerTodoIntent } from "./todo-intent.js";

/** The offline answer of one agent, in that agent's output contract. */
export function answerAgent(call: AgentCall): string {
  switch (call.agent) {
    case "intent":
      return answerIntent(call.input, [...persistedTasksOf(call), ...draftTasksOf(call)].map((task) => task.title));
    case "todoIntent":
      return answerTodoIntent(call.input);
    case "clarify":
      return answerClarify(call);
    case "todoExecutor":
      return answerExecutor(call);
    case "applyReview":
      return answerApplyReview(call);
    case "finalResponse":
      return writeFinalResponse(call);
    case "suggestions":
      return answerSuggestions(call);
    case "chat":
      return writeChat(call);
    case "memo":
      return writeMemo(call);
    case "dotodoReview":
      return answerDotodoReview(call);
    case "dotodo":
      return writeDotodo(call);
    case "todayNextStep":
      return answerNextStep(call);
  }
}
