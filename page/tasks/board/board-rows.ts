// The fields every board view reads beside the task itself: completion as the board shows it,
// subtask progress, style classes and the gantt placement seeds of tasks without times.
import type { TaskRecord, TaskSubtask } from '../task-record';
import { PRIORITY_LABELS, type TaskPriority } from '../task-vocabulary';

export type StatusClass = 'wait' | 'doing' | 'blocked' | 'done' | 'overdue';

/** A board task with its derived fields; `index` is its place in the store's list. */
export interface BoardRow extends TaskRecord {
  index: number;
  completedCount: number;
  progress: number;
  progressLabel: string;
  waitingOthers: boolean;
  statusClass: StatusClass;
  priorityClass: TaskPriority;
  priorityLabel: string;
  ganttStart: number;
  ganttSpan: number;
}

const STATUS_CLASSES: Record<string, StatusClass> = {
  待开始: 'wait',
  进行中: 'doing',
  阻塞中: 'blocked',
  已完成: 'done',
  已逾期: 'overdue',
};

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

function characterCodeSum(text: string): number {
  let sum = 0;
  for (let position = 0; position < text.length; position += 1) sum += text.charCodeAt(position);
  return sum;
}

/** The status style: completed tasks read as done whatever their status says. */
export function statusClassOf(status: string, completed: boolean): StatusClass {
  return completed ? 'done' : (STATUS_CLASSES[status] ?? 'wait');
}

export function deriveBoardRow(task: TaskRecord, index: number): BoardRow {
  const source = task as TaskRecord & Partial<Pick<TaskRecord, 'allCollaboratorsCompleted' | 'mineCompleted'>>;
  const completed = typeof source.allCollaboratorsCompleted === 'boolean' ? source.allCollaboratorsCompleted : Boolean(task.completed);
  const mineCompleted = typeof source.mineCompleted === 'boolean' ? source.mineCompleted : Boolean(task.completed);
  const anyDone = completed || mineCompleted;
  const given: TaskSubtask[] = Array.isArray(task.subtasks) ? task.subtasks : [];
  const subtasks = anyDone ? given.map((subtask) => (subtask.completed ? subtask : { ...subtask, completed: true })) : given;
  const completedCount = subtasks.filter((subtask) => subtask.completed).length;
  const progress = subtasks.length > 0 ? Math.round((completedCount / subtasks.length) * 100) : anyDone ? 100 : 0;
  const priority: TaskPriority = task.priority in PRIORITY_LABELS ? task.priority : 'medium';
  const hash = characterCodeSum(task.id || task.title || '');
  return {
    ...task,
    completed,
    mineCompleted,
    subtasks,
    index,
    completedCount,
    progress,
    progressLabel: `${progress}%`,
    waitingOthers: mineCompleted && !completed,
    statusClass: statusClassOf(task.status, completed),
    priorityClass: priority,
    priorityLabel: PRIORITY_LABELS[priority],
    ganttStart: clamp((hash + index * 11) % 90, 0, 88),
    ganttSpan: clamp(10 + ((hash + index) % 24), 10, 34),
  };
}

export function deriveBoardRows(tasks: readonly TaskRecord[]): BoardRow[] {
  return tasks.map(deriveBoardRow);
}
