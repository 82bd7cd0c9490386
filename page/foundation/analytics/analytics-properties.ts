// Values derived for analytics properties. Pure functions: no storage, no network.

/** Java-style string hash of a stack text, written "hash_" + hex of its absolute value; "" without a stack. */
export function stackHash(stack: string | null | undefined): string {
  if (!stack) return '';
  let hash = 0;
  for (let index = 0; index < stack.length; index += 1) {
    hash = (hash * 31 + stack.charCodeAt(index)) | 0;
  }
  return `hash_${Math.abs(hash).toString(16)}`;
}

/** Ids trimmed, empty ones dropped. */
export function cleanIds(ids: readonly (string | null | undefined)[] | null | undefined): string[] {
  return (ids ?? []).map((id) => (typeof id === 'string' ? id.trim() : '')).filter((id) => id !== '');
}

export function cleanId(id: string | null | undefined): string {
  return typeof id === 'string' ? id.trim() : '';
}

/** The larger of the number of participant ids and of participant names. */
export function participantCount(ids: readonly unknown[] | null | undefined, names: readonly unknown[] | null | undefined): number {
  return Math.max(ids?.length ?? 0, names?.length ?? 0);
}

/** A task came from the assistant when it has raw input or its source names the assistant. */
export function isCreatedByAi(rawInput: string | null | undefined, source: string | null | undefined): boolean {
  if (typeof rawInput === 'string' && rawInput.trim() !== '') return true;
  const text = source ?? '';
  return text.includes('ai') || text.includes('AI') || text.includes('对话');
}

const PAGE_FIELD_NAMES: Readonly<Record<string, string>> = {
  title: 'title',
  completed: 'status',
  startAt: 'start_time',
  dueAt: 'due_time',
  priority: 'priority',
  status: 'status',
  reminderType: 'reminder',
  repeatType: 'recurrence',
  repeatRule: 'recurrence',
  notes: 'remark',
  subtasks: 'subtasks',
  participants: 'assignee',
  participantUserIds: 'assignee',
};

const MODIFIED_FIELD_SYNONYMS: Readonly<Record<string, string>> = {
  notes: 'remark',
  description: 'remark',
  remark: 'remark',
  repeat: 'recurrence',
  repeatType: 'recurrence',
  repeatRule: 'recurrence',
  recurrence: 'recurrence',
  participants: 'assignee',
  participantUserIds: 'assignee',
  assignee: 'assignee',
  completed: 'status',
  dueAt: 'due_time',
  startAt: 'start_time',
  reminderType: 'reminder',
};

const MODIFIED_FIELDS = new Set([
  'title',
  'start_time',
  'due_time',
  'assignee',
  'status',
  'priority',
  'reminder',
  'recurrence',
  'subtasks',
  'remark',
]);

const CLARIFICATION_FIELD_SYNONYMS: Readonly<Record<string, string>> = {
  notes: 'deliverable',
  description: 'deliverable',
  remark: 'deliverable',
  repeat: 'recurrence',
  repeatType: 'recurrence',
  repeatRule: 'recurrence',
  participants: 'assignee',
  participantUserIds: 'assignee',
  dueAt: 'due_time',
  startAt: 'start_time',
  reminderType: 'reminder',
};

const CLARIFICATION_FIELDS = new Set([
  'start_time',
  'due_time',
  'assignee',
  'status',
  'priority',
  'reminder',
  'recurrence',
  'task_goal',
  'deliverable',
]);

function distinctKnown(names: readonly string[], rename: (name: string) => string, known: Set<string>): string[] {
  const result: string[] = [];
  for (const name of names) {
    const field = rename(name.trim());
    if (known.has(field) && !result.includes(field)) result.push(field);
  }
  return result;
}

/** Changed fields in the reported vocabulary; accepts field names or a patch object. */
export function normalizeModifiedFields(fields: readonly string[] | Record<string, unknown>): string[] {
  const names: readonly string[] = Array.isArray(fields) ? fields : Object.keys(fields);
  return distinctKnown(
    names,
    (name) => {
      const mapped = PAGE_FIELD_NAMES[name] ?? name;
      return MODIFIED_FIELD_SYNONYMS[mapped] ?? mapped;
    },
    MODIFIED_FIELDS,
  );
}

/** Fields the assistant asked about, in the reported vocabulary. */
export function normalizeClarificationFields(fields: readonly string[]): string[] {
  return distinctKnown(fields, (name) => CLARIFICATION_FIELD_SYNONYMS[name] ?? name, CLARIFICATION_FIELDS);
}

export interface AiRequestFigures {
  inputTokens?: number | null;
  outputTokens?: number | null;
  totalTokens?: number | null;
  inputCost?: number | null;
  outputCost?: number | null;
  totalCost?: number | null;
  durationMs?: number | null;
  internalCallCount?: number | null;
}

function finiteOrZero(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function wholeAtLeastZero(value: number | null | undefined): number {
  return Math.max(0, Math.round(finiteOrZero(value)));
}

export function aiRequestNumbers(figures: AiRequestFigures) {
  const inputTokens = finiteOrZero(figures.inputTokens);
  const outputTokens = finiteOrZero(figures.outputTokens);
  const totalTokens =
    typeof figures.totalTokens === 'number' && Number.isFinite(figures.totalTokens)
      ? figures.totalTokens
      : inputTokens + outputTokens;
  const totalCost = finiteOrZero(figures.totalCost);
  return {
    input_tokens: inputTokens,
    output_tokens: outputTokens,
    total_tokens: totalTokens,
    input_cost: finiteOrZero(figures.inputCost),
    output_cost: finiteOrZero(figures.outputCost),
    total_cost: totalCost,
    duration_ms: wholeAtLeastZero(figures.durationMs),
    internal_call_count: wholeAtLeastZero(figures.internalCallCount),
    usage_source: totalTokens > 0 || totalCost > 0 ? 'provider_response' : 'unavailable_client_stream',
  };
}

export interface InstallerAttribution {
  traceId: string;
  attributionId: string;
}

/** Trace and attribution ids from the installer's suffix ("_abc" and "abc" give the same). */
export function installerAttribution(suffix: unknown): InstallerAttribution {
  const text = typeof suffix === 'string' ? suffix.trim() : '';
  if (text === '') return { traceId: '', attributionId: '' };
  return {
    traceId: text.startsWith('_') ? `trace${text}` : `trace_${text}`,
    attributionId: text.replace(/^_+/, ''),
  };
}

export interface PlatformFacts {
  platform: 'windows' | 'macos' | 'linux' | 'web';
  os: 'Windows' | 'macOS' | 'Linux' | 'Unknown';
  osVersion: string;
}

const OS_NAMES: Record<PlatformFacts['platform'], PlatformFacts['os']> = {
  windows: 'Windows',
  macos: 'macOS',
  linux: 'Linux',
  web: 'Unknown',
};

/** Platform, system name and version from the browser's platform, user agent and platform version. */
export function platformFacts(platformText: string, userAgent: string, platformVersion: string | null): PlatformFacts {
  const text = `${platformText} ${userAgent}`.toLowerCase();
  const platform: PlatformFacts['platform'] = text.includes('win')
    ? 'windows'
    : text.includes('mac')
      ? 'macos'
      : text.includes('linux')
        ? 'linux'
        : 'web';
  return { platform, os: OS_NAMES[platform], osVersion: osVersion(platform, userAgent, platformVersion) };
}

function osVersion(platform: PlatformFacts['platform'], userAgent: string, platformVersion: string | null): string {
  if (platformVersion) {
    if (platform !== 'windows') return platformVersion;
    const major = Number.parseInt(platformVersion, 10);
    return Number.isFinite(major) && major >= 13 ? '11' : '10';
  }
  const windows = /Windows NT (\d+(?:\.\d+)*)/.exec(userAgent);
  if (windows) return windows[1] === '10.0' ? '10' : windows[1]!;
  const mac = /Mac OS X (\d+(?:[._]\d+)*)/.exec(userAgent);
  if (mac) return mac[1]!.replace(/_/g, '.');
  return '';
}
