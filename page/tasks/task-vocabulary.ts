// The fixed words of a task: priorities, statuses, groups, reminder and repeat options, and the
// labels the views show for them.

/**
 * The entry of a word table for a key given from outside, or undefined. Only the table's own keys
 * count: "constructor" or "toString" must not find the object's inherited methods.
 */
export function ownEntry<T>(table: Readonly<Record<string, T>>, key: unknown): T | undefined {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

export type TaskPriority = 'high' | 'medium' | 'low';
export const TASK_PRIORITIES: readonly TaskPriority[] = ['high', 'medium', 'low'];
export const PRIORITY_LABELS: Record<TaskPriority, string> = { high: '高', medium: '中', low: '低' };
export const PRIORITY_LONG_LABELS: Record<TaskPriority, string> = {
  high: '高优先级',
  medium: '中优先级',
  low: '低优先级',
};

export type TaskStatus = '待开始' | '进行中' | '阻塞中' | '已完成' | '已逾期';
export const TASK_STATUSES: readonly TaskStatus[] = ['待开始', '进行中', '阻塞中', '已完成', '已逾期'];

export const TASK_GROUP_NAMES: readonly string[] = ['今日任务', '客户跟进', '内容创作', '个人事务'];
export const UNGROUPED_LABEL = '未分组';
export const COLLABORATING_GROUP_LABEL = '协作任务';
export const COLLABORATING_GROUP_ID = 'collaborating';

export type ReminderType = 'due' | '10min' | '30min' | 'today-18' | '1day' | '1week' | '1month';
export const REMINDER_LABELS: Record<ReminderType, string> = {
  due: '到期提醒',
  '10min': '提前10min',
  '30min': '提前30min',
  'today-18': '当天18:00',
  '1day': '截止前1天',
  '1week': '截止前1周',
  '1month': '截止前1月',
};
export const REMINDER_TYPES = Object.keys(REMINDER_LABELS) as ReminderType[];

export function normalizeReminderType(value: unknown): ReminderType {
  return ownEntry(REMINDER_LABELS, value) !== undefined ? (value as ReminderType) : 'due';
}

export function reminderLabel(value: unknown): string {
  return REMINDER_LABELS[normalizeReminderType(value)];
}

export type RepeatType = 'single' | 'daily' | 'workday' | 'weekly' | 'monthly' | 'yearly' | 'custom';
export const REPEAT_LABELS: Record<RepeatType, string> = {
  single: '单次',
  daily: '每天',
  workday: '工作日',
  weekly: '每周',
  monthly: '每月',
  yearly: '每年',
  custom: '自定义',
};
export const REPEAT_TYPES = Object.keys(REPEAT_LABELS) as RepeatType[];

export function isRepeatType(value: unknown): value is RepeatType {
  return ownEntry(REPEAT_LABELS, value) !== undefined;
}

export function repeatLabel(value: unknown): string {
  return isRepeatType(value) ? REPEAT_LABELS[value] : REPEAT_LABELS.single;
}

export type RepeatUnit = 'day' | 'week' | 'month' | 'year';
export const REPEAT_UNIT_LABELS: Record<RepeatUnit, string> = { day: '天', week: '周', month: '月', year: '年' };

export const WEEKDAY_LABELS: Record<string, string> = {
  '0': '周日',
  '1': '周一',
  '2': '周二',
  '3': '周三',
  '4': '周四',
  '5': '周五',
  '6': '周六',
};

export type MonthOrdinal = '1' | '2' | '3' | '4' | 'last';
export const MONTH_ORDINAL_LABELS: Record<MonthOrdinal, string> = {
  '1': '第1个',
  '2': '第2个',
  '3': '第3个',
  '4': '第4个',
  last: '最后1个',
};

export const MONTH_LABELS: readonly string[] = Array.from({ length: 12 }, (_, index) => `${index + 1}月`);

/** A page-made id: prefix, "_" and eight base-36 characters. */
export function makeLocalId(prefix: 'pending' | 'sub' | 'msg' | 'attachment' | 'memo' | string): string {
  let random = '';
  // Math.random() rarely gives fewer than eight digits after the point; draw again then.
  while (random.length < 8) random = Math.random().toString(36).split('.')[1] ?? '';
  return `${prefix}_${random.slice(0, 8)}`;
}

const SERVICE_ID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** Whether the value is an id the service made (a canonical UUID) rather than a local one. */
export function isServiceId(value: unknown): value is string {
  return typeof value === 'string' && SERVICE_ID_PATTERN.test(value);
}
