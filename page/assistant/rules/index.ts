// Rules the page and the service share: lenient reading of model answers, routing keywords, the
// execution review and the next-step fallback. Pure TypeScript with no imports outside this
// folder, so both packages compile it (sibling imports carry ".js" for the service's NodeNext).
//
// Exports:
//   json-answer:      JsonObject, isJsonObject, readJsonObject, readJsonArray, pickField, readText,
//                     readTextField, readTextList, readBooleanField
//   markup:           PROTOCOL_TAGS, ProtocolTag, TaggedBlocks, takeTaggedBlocks, stripProtocolMarkup,
//                     stripMarkup, removeBlanks
//   routing:          PrimaryIntent, PRIMARY_INTENTS, TodoIntent, TODO_INTENTS, DOTODO_PATTERN,
//                     MEMO_PHRASES, TODO_PATTERN, TODO_INTENT_KEYWORDS, routingText, occursAfter,
//                     isMemoToTask, primaryIntentByKeywords, todoIntentByKeywords, readPrimaryIntent,
//                     readTodoIntent
//   clarification:    RiskLevel, DefaultUsed, ClarificationTarget, Clarification,
//                     defaultClarification, readClarification
//   execution-review: ExecutionCategory, EXECUTION_CATEGORIES, ExecutionReview, EverydayActivity,
//                     HIGH_RISK_PATTERN, EVERYDAY_ACTIVITY_PATTERN, PRODUCIBLE_OUTPUT_PATTERN,
//                     WEEKLY_REPORT_CONTEXT_PATTERN, ACTIVITY_QUESTIONS, normaliseExecutionInput,
//                     everydayActivityOf, ruleBasedExecutionReview, applyExecutionOverrides,
//                     readExecutionReview, isExecutionBlocked
//   next-step:        NextStepTaskType, NEXT_STEP_TASK_TYPES, NextStep, NextStepSubtask, NextStepInput,
//                     NEXT_STEP_MIN_MINUTES, NEXT_STEP_MAX_MINUTES, NEXT_STEP_FALLBACK_MINUTES,
//                     DISPLAY_TEXT_MAX_LENGTH, NEXT_STEP_DISPLAY_FALLBACK, NEXT_STEP_KEYWORD_GROUPS,
//                     normaliseDisplayText, nextStepTaskTypeOf, fallbackNextStep, readNextStep
export * from './json-answer.js';
export * from './markup.js';
export * from './routing.js';
export * from './clarification.js';
export * from './execution-review.js';
export * from './next-step.js';
