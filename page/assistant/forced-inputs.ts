// The inputs the chat workspace submits on the user's behalf: carrying out a task ("帮我执行")
// and checking cards right after they were applied.

export const UNNAMED_TASK = '未命名任务';
export const EXECUTION_BOUNDARY_LINE =
  '执行边界：这是 dotodo 执行请求，不是创建、应用或入库任务；请不要声称任务已入库、已应用或生成任务 ID。';
export const APPLY_REVIEW_LINE =
  '这是用户点击应用按钮后的事后检查请求；任务已经按现有应用逻辑入库或删除，请只检查时间冲突、时间过近、疑似重复或缺少时间，并给出提醒。';

type Fields = Readonly<Record<string, unknown>>;

/** A field's text when present: a number always is, a text when not blank. */
function presentText(value: unknown): string | null {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  if (typeof value === 'string' && value.trim() !== '') return value.trim();
  return null;
}

function subtaskName(subtask: unknown): string {
  if (subtask === null || typeof subtask !== 'object') return presentText(subtask) ?? '';
  const fields = subtask as Fields;
  return presentText(fields.title) ?? presentText(fields.name) ?? '';
}

const EXECUTE_LINES: ReadonlyArray<readonly [label: string, field: string]> = [
  ['提醒类型：', 'label'],
  ['提醒时间：', 'time'],
  ['开始时间：', 'startAt'],
  ['结束时间：', 'dueAt'],
  ['优先级：', 'priority'],
  ['状态：', 'status'],
  ['分组：', 'group'],
  ['来源：', 'source'],
  ['备注：', 'notes'],
  ['当前建议：', 'advice'],
];

export function executeRequestDisplay(task: Fields): string {
  return `帮我做一下这个任务，${presentText(task.title) ?? UNNAMED_TASK}`;
}

/** The text of an execute request for a task (title, label, time, startAt, dueAt, … subtasks). */
export function buildExecuteRequestText(task: Fields): string {
  const lines = [`帮我执行这个任务：${presentText(task.title) ?? UNNAMED_TASK}`, EXECUTION_BOUNDARY_LINE];
  for (const [label, field] of EXECUTE_LINES) {
    const value = presentText(task[field]);
    if (value !== null) lines.push(label + value);
  }
  const subtasks = Array.isArray(task.subtasks) ? task.subtasks : [];
  const named = subtasks
    .map((subtask, index) => ({ index, name: subtaskName(subtask), done: (subtask as Fields | null)?.completed === true }))
    .filter((subtask) => subtask.name !== '');
  if (named.length > 0) {
    lines.push('子任务：');
    for (const subtask of named) lines.push(`${subtask.index + 1}. [${subtask.done ? '已完成' : '未完成'}] ${subtask.name}`);
  }
  return lines.join('\n');
}

export type AppliedAction = 'create' | 'update' | 'delete';
export const APPLIED_ACTION_LABELS: Record<AppliedAction, string> = { create: '创建', update: '修改', delete: '删除' };

export interface AppliedTaskEntry {
  action: AppliedAction;
  id?: string | null;
  draftId?: string | null;
  remoteTaskId?: string | null;
  title?: string | null;
  startAt?: number | null;
  dueAt?: number | null;
  priority?: string | null;
  status?: string | null;
  group?: string | null;
  reminderType?: string | null;
  repeatType?: string | null;
  source?: string | null;
  notes?: string | null;
  subtasks?: ReadonlyArray<{ name?: string | null; title?: string | null; completed?: boolean | null }> | null;
}

const textOrEmpty = (value: unknown) => (typeof value === 'string' ? value : '');
const timeOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);

export function applyReviewDisplay(entries: readonly AppliedTaskEntry[]): string {
  if (entries.length === 1) {
    const [entry] = entries;
    return `帮我应用${APPLIED_ACTION_LABELS[entry!.action]}「${textOrEmpty(entry!.title)}」任务`;
  }
  return `帮我应用这 ${entries.length} 个任务`;
}

/** The display line, the instruction line and the applied tasks as JSON. */
export function buildApplyReviewText(entries: readonly AppliedTaskEntry[]): string {
  const appliedTasks = entries.map((entry) => ({
    action: entry.action,
    actionLabel: APPLIED_ACTION_LABELS[entry.action],
    id: textOrEmpty(entry.id),
    draftId: textOrEmpty(entry.draftId),
    remoteTaskId: textOrEmpty(entry.remoteTaskId),
    title: textOrEmpty(entry.title),
    startAt: timeOrNull(entry.startAt),
    dueAt: timeOrNull(entry.dueAt),
    priority: textOrEmpty(entry.priority),
    status: textOrEmpty(entry.status),
    group: textOrEmpty(entry.group),
    reminderType: textOrEmpty(entry.reminderType),
    repeatType: textOrEmpty(entry.repeatType),
    source: textOrEmpty(entry.source),
    notes: textOrEmpty(entry.notes),
    subtasks: (entry.subtasks ?? []).map((subtask) => ({
      name: textOrEmpty(subtask.name) || textOrEmpty(subtask.title),
      completed: subtask.completed === true,
    })),
  }));
  return [applyReviewDisplay(entries), APPLY_REVIEW_LINE, JSON.stringify({ appliedTasks })].join('\n');
}
