// The clarification checker's answer: whether a task request has enough to go on, what is
// missing, which task it targets and how risky it is. Missing or malformed answers get defaults
// that let creation, queries and applies continue and stop everything that needs a target.
import { isJsonObject, pickField, readBooleanField, readJsonObject, readText, readTextField, readTextList } from './json-answer.js';
import type { TodoIntent } from './routing.js';

export type RiskLevel = 'low' | 'medium' | 'high';

export interface DefaultUsed {
  field: string;
  value: string;
  reason: string;
}

export interface ClarificationTarget {
  id: string;
  ids: string[];
  title: string;
  titles: string[];
  source: 'draft' | 'persisted' | 'none';
}

export interface Clarification {
  canContinue: boolean;
  needsClarification: boolean;
  missingFields: string[];
  clarificationQuestion: string;
  defaultsUsed: DefaultUsed[];
  target: ClarificationTarget;
  riskLevel: RiskLevel | null;
  riskReasons: string[];
  riskSummary: string;
  summary: string;
}

const CONTINUING_BY_DEFAULT: readonly TodoIntent[] = ['create', 'query', 'apply'];

/** An id or plain value as text: strings trimmed, numbers and booleans written out. */
function scalarText(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  if (typeof value === 'boolean') return String(value);
  return readText(value);
}

function scalarList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(scalarText).filter((text) => text !== '') : [];
}

const emptyTarget = (): ClarificationTarget => ({ id: '', ids: [], title: '', titles: [], source: 'none' });

export function defaultClarification(todoIntent: TodoIntent): Clarification {
  const canContinue = CONTINUING_BY_DEFAULT.includes(todoIntent);
  return {
    canContinue,
    needsClarification: !canContinue,
    missingFields: canContinue ? [] : ['准确的目标任务'],
    clarificationQuestion: canContinue ? '' : '请告诉我要操作的是哪一条任务，例如任务名称、时间或分组。',
    defaultsUsed: [],
    target: emptyTarget(),
    riskLevel: null,
    riskReasons: [],
    riskSummary: '',
    summary: canContinue ? '信息不足时按默认值继续处理' : '缺少准确目标，无法继续操作',
  };
}

function readTarget(value: unknown): ClarificationTarget {
  if (!isJsonObject(value)) return emptyTarget();
  const source = readText(value.source);
  return {
    id: scalarText(value.id),
    ids: scalarList(value.ids),
    title: readText(value.title),
    titles: readTextList(value.titles),
    source: source === 'draft' || source === 'persisted' ? source : 'none',
  };
}

function readDefaultsUsed(value: unknown): DefaultUsed[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isJsonObject)
    .map((entry) => ({ field: scalarText(entry.field), value: scalarText(entry.value), reason: scalarText(entry.reason) }))
    .filter((entry) => entry.field !== '' || entry.value !== '' || entry.reason !== '');
}

/** The clarification record for the checker's answer (a text holding JSON, or a parsed object). */
export function readClarification(answer: unknown, todoIntent: TodoIntent): Clarification {
  const fallback = defaultClarification(todoIntent);
  const json = isJsonObject(answer) ? answer : readJsonObject(answer);
  if (!json) return fallback;
  const canContinue = readBooleanField(json, ['canContinue', 'can_continue']) ?? fallback.canContinue;
  const riskLevel = readTextField(json, ['riskLevel', 'risk_level']).toLowerCase();
  return {
    canContinue,
    needsClarification: readBooleanField(json, ['needsClarification', 'needs_clarification']) ?? !canContinue,
    missingFields: readTextList(pickField(json, ['missingFields', 'missing_fields'])),
    clarificationQuestion: readTextField(json, ['clarificationQuestion', 'clarification_question']),
    defaultsUsed: readDefaultsUsed(pickField(json, ['defaultsUsed', 'defaults_used'])),
    target: readTarget(json.target),
    riskLevel: riskLevel === 'low' || riskLevel === 'medium' || riskLevel === 'high' ? riskLevel : null,
    riskReasons: readTextList(pickField(json, ['riskReasons', 'risk_reasons'])),
    riskSummary: readTextField(json, ['riskSummary', 'risk_summary']),
    summary: readTextField(json, ['summary']),
  };
}
