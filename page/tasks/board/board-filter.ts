// The advanced filter: one condition on one field, its test, how an edited condition is kept
// consistent, and the one-line summary.
import { PRIORITY_LABELS, REMINDER_LABELS, TASK_STATUSES, UNGROUPED_LABEL, reminderLabel } from '../task-vocabulary';
import type { BoardRow } from './board-rows';
import { dateKey, type DateField } from './date-key';
import { sourceName } from './source-name';

export type FilterField = 'start' | 'due' | 'status' | 'priority' | 'reminder' | 'source' | 'group' | 'updated' | 'completed';
export type FilterOperator = 'equals' | 'before' | 'after' | 'between' | 'empty' | 'not-empty';
type FilterType = 'date' | 'status' | 'priority' | 'reminder' | 'source' | 'group';

export interface FilterCondition {
  field: FilterField;
  operator: FilterOperator;
  value: string;
  valueEnd: string;
}

export interface FilterOption {
  value: string;
  label: string;
}

export const OPERATOR_LABELS: Record<FilterOperator, string> = {
  equals: '等于',
  before: '早于',
  after: '晚于',
  between: '介于',
  empty: '为空',
  'not-empty': '不为空',
};

const DATE_OPERATORS: readonly FilterOperator[] = ['equals', 'before', 'after', 'between', 'empty', 'not-empty'];
const PRESENCE_OPERATORS: readonly FilterOperator[] = ['equals', 'empty', 'not-empty'];
const EQUALS_ONLY: readonly FilterOperator[] = ['equals'];

export const FILTER_FIELDS: readonly { field: FilterField; label: string; type: FilterType; operators: readonly FilterOperator[] }[] = [
  { field: 'start', label: '开始时间', type: 'date', operators: DATE_OPERATORS },
  { field: 'due', label: '截止时间', type: 'date', operators: DATE_OPERATORS },
  { field: 'status', label: '状态', type: 'status', operators: PRESENCE_OPERATORS },
  { field: 'priority', label: '优先级', type: 'priority', operators: PRESENCE_OPERATORS },
  { field: 'reminder', label: '提醒方式', type: 'reminder', operators: EQUALS_ONLY },
  { field: 'source', label: '任务来源', type: 'source', operators: EQUALS_ONLY },
  { field: 'group', label: '任务分组', type: 'group', operators: EQUALS_ONLY },
  { field: 'updated', label: '更新时间', type: 'date', operators: DATE_OPERATORS },
  { field: 'completed', label: '完成时间', type: 'date', operators: DATE_OPERATORS },
];

/** Half-open windows in minutes from today's local midnight; rolling, not calendar weeks or months. */
export const RELATIVE_WINDOWS: readonly { value: string; label: string; from: number; to: number }[] = [
  { value: 'yesterday', label: '昨天', from: -1440, to: 0 },
  { value: 'today', label: '今天', from: 0, to: 1440 },
  { value: 'tomorrow', label: '明天', from: 1440, to: 2880 },
  { value: 'last-week', label: '上周', from: -11520, to: -1440 },
  { value: 'this-week', label: '本周', from: -1440, to: 8640 },
  { value: 'next-week', label: '下周', from: 8640, to: 18720 },
  { value: 'last-month', label: '上个月', from: -46080, to: -1440 },
  { value: 'this-month', label: '本月', from: -1440, to: 43200 },
  { value: 'next-month', label: '下个月', from: 43200, to: 87840 },
];

const SOURCE_OPTIONS = ['手动创建', '微信', '飞书', '钉钉', '企业微信', '浏览器', 'Notion', 'AI 对话'];
const VALUE_FREE: readonly FilterOperator[] = ['empty', 'not-empty'];

const fieldEntry = (field: unknown) => FILTER_FIELDS.find((entry) => entry.field === field);
export const isFilterField = (value: unknown): value is FilterField => fieldEntry(value) !== undefined;
export const filterFieldLabel = (field: FilterField) => fieldEntry(field)?.label ?? '';
export const isDateFilterField = (field: FilterField) => fieldEntry(field)?.type === 'date';
export const operatorsOf = (field: FilterField): readonly FilterOperator[] => fieldEntry(field)?.operators ?? EQUALS_ONLY;
export const operatorNeedsValue = (operator: FilterOperator) => !VALUE_FREE.includes(operator);

/** Whether a stored condition can be used: a known field with one of its operators. */
export function isUsableCondition(value: unknown): value is { field: FilterField; operator: FilterOperator } {
  if (value === null || typeof value !== 'object') return false;
  const { field, operator } = value as Record<string, unknown>;
  return isFilterField(field) && operatorsOf(field).includes(operator as FilterOperator);
}

export function filterValueOptions(field: FilterField, groupNames: readonly string[] = []): FilterOption[] {
  const plain = (labels: readonly string[]) => labels.map((label) => ({ value: label, label }));
  switch (fieldEntry(field)?.type) {
    case 'date':
      return RELATIVE_WINDOWS.map(({ value, label }) => ({ value, label }));
    case 'status':
      return plain(TASK_STATUSES);
    case 'priority':
      return plain(Object.values(PRIORITY_LABELS));
    case 'reminder':
      return plain(Object.values(REMINDER_LABELS));
    case 'source':
      return plain(SOURCE_OPTIONS);
    case 'group':
      return plain(groupNames);
    default:
      return [];
  }
}

/** A new condition for a field: its first operator, and today to tomorrow for a date. */
export function freshCondition(field: FilterField): FilterCondition {
  const date = isDateFilterField(field);
  return { field, operator: operatorsOf(field)[0]!, value: date ? 'today' : '', valueEnd: date ? 'tomorrow' : '' };
}

/** The edited condition made consistent with what its field offers. */
export function consistentCondition(condition: FilterCondition, groupNames: readonly string[] = []): FilterCondition {
  const operators = operatorsOf(condition.field);
  const operator = operators.includes(condition.operator) ? condition.operator : operators[0]!;
  const options = filterValueOptions(condition.field, groupNames).map((option) => option.value);
  const offered = (value: string) => options.includes(value);
  let { value, valueEnd } = condition;
  if (operatorNeedsValue(operator) && !offered(value)) value = options[0] ?? '';
  if (operator === 'between' && isDateFilterField(condition.field) && !offered(valueEnd)) valueEnd = options[1] ?? options[0] ?? '';
  return { field: condition.field, operator, value, valueEnd };
}

function windowOf(value: string) {
  return RELATIVE_WINDOWS.find((window) => window.value === value) ?? RELATIVE_WINDOWS[1]!;
}

function textValue(row: BoardRow, field: FilterField): string {
  switch (field) {
    case 'status':
      return row.completed ? '已完成' : row.status;
    case 'priority':
      return row.priorityLabel;
    case 'reminder':
      return reminderLabel(row.reminderType);
    case 'source':
      return sourceName(row.source);
    case 'group':
      return (row.group ?? '').trim() || UNGROUPED_LABEL;
    default:
      return '';
  }
}

/** Whether a row passes the condition; dates are compared by their key against the windows. */
export function conditionMatches(row: BoardRow, condition: FilterCondition, now: Date = new Date()): boolean {
  const { field, operator } = condition;
  if (isDateFilterField(field)) {
    const key = dateKey(row, field as DateField, now);
    if (operator === 'empty') return key === null;
    if (operator === 'not-empty') return key !== null;
    if (key === null) return false;
    const start = windowOf(condition.value);
    if (operator === 'equals') return key >= start.from && key < start.to;
    if (operator === 'before') return key < start.from;
    if (operator === 'after') return key >= start.to;
    const end = windowOf(condition.valueEnd || condition.value);
    return key >= Math.min(start.from, end.from) && key < Math.max(start.to, end.to);
  }
  const text = textValue(row, field);
  if (operator === 'empty') return text === '';
  if (operator === 'not-empty') return text !== '';
  return text === condition.value;
}

function valueLabel(field: FilterField, value: string): string {
  return isDateFilterField(field) ? windowOf(value).label : value;
}

/** "截止时间等于今天", "开始时间介于今天和明天", "状态为空". */
export function conditionSummary(condition: FilterCondition): string {
  const field = filterFieldLabel(condition.field);
  if (!operatorNeedsValue(condition.operator)) return field + OPERATOR_LABELS[condition.operator];
  if (condition.operator === 'between') {
    return `${field}介于${valueLabel(condition.field, condition.value)}和${valueLabel(condition.field, condition.valueEnd || condition.value)}`;
  }
  return field + OPERATOR_LABELS[condition.operator] + valueLabel(condition.field, condition.value);
}
