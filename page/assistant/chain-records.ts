// The records the task chain reads from its deciding agents besides the clarification: the
// executor's result and the check after an apply. Unreadable answers give fixed defaults.
import { isJsonObject, pickField, readJsonObject, readText, readTextField, type JsonObject } from './rules/json-answer';

export interface Execution {
  operations: JsonObject[];
  queryResult: unknown;
  executionSummary: string;
}

export interface ApplyReviewIssue {
  type: string;
  message: string;
  relatedTaskId: string;
  relatedTaskTitle: string;
}

export interface ApplyReviewAdjustment {
  taskId: string;
  field: string;
  value: string;
  reason: string;
}

export interface ApplyReview {
  severity: 'none' | 'info' | 'warning';
  issues: ApplyReviewIssue[];
  suggestedAdjustments: ApplyReviewAdjustment[];
  summary: string;
}

export const UNREADABLE_EXECUTION_SUMMARY = 'todo 执行器未返回可解析结果';
export const BLOCKED_EXECUTION_SUMMARY = '缺少必要信息，已中断任务操作';
export const APPLIED_EXECUTION_SUMMARY = '任务已经通过应用按钮入库，本轮只做应用后纠偏检查';
export const UNREADABLE_APPLY_REVIEW_SUMMARY = '应用后检查未返回可解析结果';
export const UNKNOWN_APPLIED_TASK_SUMMARY = '无法定位刚刚应用的任务，未进行冲突检查';

export const emptyExecution = (executionSummary: string): Execution => ({ operations: [], queryResult: null, executionSummary });
export const emptyApplyReview = (summary: string): ApplyReview => ({ severity: 'none', issues: [], suggestedAdjustments: [], summary });

/** Any plain value as text: strings trimmed, numbers and booleans written out, anything else "". */
function valueText(value: unknown): string {
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return readText(value);
}

export function readExecution(answer: string): Execution {
  const json = readJsonObject(answer);
  if (!json) return emptyExecution(UNREADABLE_EXECUTION_SUMMARY);
  return {
    operations: Array.isArray(json.operations) ? json.operations.filter(isJsonObject) : [],
    queryResult: pickField(json, ['queryResult', 'query_result']) ?? null,
    executionSummary: readTextField(json, ['executionSummary', 'execution_summary']),
  };
}

export function readApplyReview(answer: string): ApplyReview {
  const json = readJsonObject(answer);
  if (!json) return emptyApplyReview(UNREADABLE_APPLY_REVIEW_SUMMARY);
  const severity = readText(json.severity).toLowerCase();
  const list = (names: string[]) => {
    const value = pickField(json, names);
    return Array.isArray(value) ? value.filter(isJsonObject) : [];
  };
  return {
    severity: severity === 'info' || severity === 'warning' ? severity : 'none',
    issues: list(['issues'])
      .map((issue) => ({
        type: valueText(issue.type),
        message: valueText(issue.message),
        relatedTaskId: valueText(pickField(issue, ['relatedTaskId', 'related_task_id'])),
        relatedTaskTitle: valueText(pickField(issue, ['relatedTaskTitle', 'related_task_title'])),
      }))
      .filter((issue) => issue.type !== '' || issue.message !== ''),
    suggestedAdjustments: list(['suggestedAdjustments', 'suggested_adjustments'])
      .map((adjustment) => ({
        taskId: valueText(pickField(adjustment, ['taskId', 'task_id'])),
        field: valueText(adjustment.field),
        value: valueText(adjustment.value),
        reason: valueText(adjustment.reason),
      }))
      .filter((adjustment) => adjustment.field !== '' || adjustment.value !== '' || adjustment.reason !== ''),
    summary: readTextField(json, ['summary']),
  };
}
