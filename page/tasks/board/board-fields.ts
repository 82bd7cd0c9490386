// The columns of the table and gantt, in their fixed order, and the kanban card's built-in rows.
export type FieldKey =
  | 'start'
  | 'due'
  | 'participants'
  | 'status'
  | 'priority'
  | 'reminder'
  | 'repeat'
  | 'created'
  | 'updated'
  | 'completed'
  | 'subtaskProgress'
  | 'source'
  | 'notes';

export interface BoardField {
  key: FieldKey;
  label: string;
  visibleByDefault: boolean;
  width: number;
  minWidth: number;
  maxWidth: number;
  ganttLabel: string;
  ganttWidth: number;
}

const field = (
  key: FieldKey,
  label: string,
  visibleByDefault: boolean,
  [width, minWidth, maxWidth]: [number, number, number],
  ganttLabel: string,
  ganttWidth: number,
): BoardField => ({ key, label, visibleByDefault, width, minWidth, maxWidth, ganttLabel, ganttWidth });

export const BOARD_FIELDS: readonly BoardField[] = [
  field('start', '开始时间', true, [132, 92, 220], '开始', 64),
  field('due', '截止时间', true, [132, 92, 220], '截止', 64),
  field('participants', '参与人', true, [138, 104, 210], '参与人', 86),
  field('status', '状态', true, [108, 76, 180], '状态', 54),
  field('priority', '优先级', true, [90, 68, 160], '优先级', 48),
  field('reminder', '提醒方式', false, [118, 90, 190], '提醒', 76),
  field('repeat', '循环创建', false, [112, 86, 180], '循环', 72),
  field('created', '创建时间', false, [132, 104, 220], '创建', 82),
  field('updated', '更新时间', false, [132, 104, 220], '更新', 82),
  field('completed', '完成时间', false, [132, 104, 220], '完成', 82),
  field('subtaskProgress', '子任务进度', true, [150, 104, 220], '进度', 58),
  field('source', '任务来源', false, [110, 86, 180], '来源', 68),
  field('notes', '备注', false, [180, 120, 300], '备注', 100),
];

export const FIELD_KEYS: readonly FieldKey[] = BOARD_FIELDS.map((entry) => entry.key);
export const DEFAULT_VISIBLE_FIELDS: readonly FieldKey[] = BOARD_FIELDS.filter((entry) => entry.visibleByDefault).map(
  (entry) => entry.key,
);

export const NAME_COLUMN = { key: 'name', label: '任务名称', width: 370, minWidth: 260, maxWidth: 620 } as const;

/** The kanban card draws these itself; the field popover lists them first, without a drag handle. */
export const KANBAN_LOCKED_FIELDS: readonly FieldKey[] = ['start', 'due', 'participants', 'status', 'subtaskProgress'];

export function isFieldKey(value: unknown): value is FieldKey {
  return typeof value === 'string' && (FIELD_KEYS as readonly string[]).includes(value);
}

export function boardField(key: string): BoardField | undefined {
  return BOARD_FIELDS.find((entry) => entry.key === key);
}

/** Known keys only, each once, in table order. */
export function orderedFields(keys: readonly unknown[]): FieldKey[] {
  const wanted = new Set(keys.filter(isFieldKey));
  return FIELD_KEYS.filter((key) => wanted.has(key));
}

/** The fields in the order the popover lists them for a view. */
export function fieldPopoverOrder(view: string): { key: FieldKey; label: string; locked: boolean }[] {
  const entries = BOARD_FIELDS.map((entry) => ({ key: entry.key, label: entry.label, locked: false }));
  if (view !== 'board') return entries;
  const locked = entries.filter((entry) => KANBAN_LOCKED_FIELDS.includes(entry.key)).map((entry) => ({ ...entry, locked: true }));
  return [...locked, ...entries.filter((entry) => !KANBAN_LOCKED_FIELDS.includes(entry.key))];
}

export const clampWidth = (width: number, min: number, max: number) => Math.min(max, Math.max(min, Math.round(width)));
