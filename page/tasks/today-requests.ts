// "帮我执行" from the today view: the one-shot request the main window's chat takes up.
import type { DotodoRequest } from './dotodo-request';
import type { TodayTask } from './today-task';

export function todayDotodoRequest(task: TodayTask, advice: string, nowMs: number): DotodoRequest {
  return {
    id: `dotodo_today_${task.key}_${nowMs}`,
    createdAt: nowMs,
    entry: 'today_task',
    task: {
      title: task.name,
      notes: task.description,
      advice,
      startAt: task.startAt,
      dueAt: task.dueAt,
      priority: task.priority,
      source: task.source || '今日任务',
      subtasks: task.subtasks.map((subtask) => ({ title: subtask.name, completed: subtask.completed })),
    },
  };
}
