// The board half of the workspace controller: every operation with which the board and the
// task editor change tasks, subtasks and groups.
import type { RepeatRule } from '../repeat-rule';
import type { TaskGroup, TaskSubtask } from '../task-record';
import type { RepeatType, TaskPriority, TaskStatus } from '../task-vocabulary';
import type { BoardContext } from './board-context';
import { loadTaskBoardSettingsRemote, saveTaskBoardSettingsRemote, type TaskBoardSettings } from './board-settings';
import { addSubtask, moveSubtask, saveTaskDetail, toggleSubtask, updateSubtask, type SubtaskChanges } from './subtasks';
import { completeTask } from './task-completion';
import { createBoardTask, deleteTask, type BoardTaskFields, type CreateBoardTaskOptions } from './task-create-delete';
import {
  cycleTaskPriority,
  patchTask,
  setTaskPriority,
  setTaskRepeat,
  setTaskStatus,
  toggleTaskExpanded,
  type TaskPatch,
} from './task-fields';
import { createTaskGroup, deleteTaskGroupByName, moveTasksToGroup, renameTaskGroup } from './task-groups';
import { moveTaskToGroup } from './task-order';

export class TaskBoardOperations {
  constructor(private readonly ctx: BoardContext) {}

  patchTask(id: string, patch: TaskPatch): Promise<void> {
    return patchTask(this.ctx, id, patch);
  }
  setTaskPriority(id: string, priority: TaskPriority): Promise<void> {
    return setTaskPriority(this.ctx, id, priority);
  }
  setTaskStatus(id: string, status: TaskStatus): Promise<void> {
    return setTaskStatus(this.ctx, id, status);
  }
  cycleTaskPriority(id: string): Promise<void> {
    return cycleTaskPriority(this.ctx, id);
  }
  setTaskRepeat(id: string, type: RepeatType, rule?: RepeatRule | null): Promise<void> {
    return setTaskRepeat(this.ctx, id, type, rule);
  }
  toggleTaskExpanded(id: string): void {
    toggleTaskExpanded(this.ctx, id);
  }
  completeTask(id: string, done: boolean): Promise<boolean> {
    return completeTask(this.ctx, id, done);
  }
  toggleSubtask(id: string, subtaskId: string): Promise<void> {
    return toggleSubtask(this.ctx, id, subtaskId);
  }
  addSubtask(id: string, name?: string): Promise<void> {
    return addSubtask(this.ctx, id, name);
  }
  updateSubtask(id: string, subtaskId: string, changes: SubtaskChanges): Promise<void> {
    return updateSubtask(this.ctx, id, subtaskId, changes);
  }
  moveSubtask(id: string, fromIndex: number, toIndex: number): Promise<void> {
    return moveSubtask(this.ctx, id, fromIndex, toIndex);
  }
  saveTaskDetail(id: string, changes: TaskPatch, subtasks: readonly TaskSubtask[]): Promise<void> {
    return saveTaskDetail(this.ctx, id, changes, subtasks);
  }
  createTaskGroup(name: string): Promise<TaskGroup | null> {
    return createTaskGroup(this.ctx, name);
  }
  renameTaskGroup(oldName: string, newName: string): Promise<boolean> {
    return renameTaskGroup(this.ctx, oldName, newName);
  }
  deleteTaskGroupByName(name: string): Promise<boolean> {
    return deleteTaskGroupByName(this.ctx, name);
  }
  moveTasksToGroup(fromName: string, toName: string): Promise<boolean> {
    return moveTasksToGroup(this.ctx, fromName, toName);
  }
  moveTaskToGroup(id: string, groupName?: string | null, beforeId?: string | null): Promise<boolean> {
    return moveTaskToGroup(this.ctx, id, groupName ?? null, beforeId ?? null);
  }
  createBoardTask(title: string, fields?: BoardTaskFields, options?: CreateBoardTaskOptions): Promise<string | null> {
    return createBoardTask(this.ctx, title, fields, options);
  }
  deleteTask(id: string): Promise<boolean> {
    return deleteTask(this.ctx, id);
  }
  loadTaskBoardSettingsRemote(): Promise<TaskBoardSettings | null> {
    return loadTaskBoardSettingsRemote(this.ctx);
  }
  saveTaskBoardSettingsRemote(settings: TaskBoardSettings): Promise<TaskBoardSettings | null> {
    return saveTaskBoardSettingsRemote(this.ctx, settings);
  }
}

export type { BoardApi, BoardAnalytics, BoardContext } from './board-context';
export type { TaskPatch } from './task-fields';
export type { SubtaskChanges } from './subtasks';
export type { BoardTaskFields, CreateBoardTaskOptions } from './task-create-delete';
export type { TaskBoardSettings } from './board-settings';
