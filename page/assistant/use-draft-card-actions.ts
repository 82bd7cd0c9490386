// What a draft card's controls change: each goes through the board operations, which change a
// draft locally (nothing is sent) and select it; the toasts say what changed.
import { inject } from 'vue';
import { toast } from '../foundation/toast';
import type { TaskRecord } from '../tasks/task-record';
import { TASK_EDITORS_STATE } from '../tasks/editing/use-task-editors';
import { useWorkspaceController } from '../tasks/workspace-controller';
import type { DraftTask } from '../tasks/workspace-store';

export const SUBTASK_ORDER_TEXT = '子任务顺序已更新';
export const NEW_SUBTASK_NAME = '新子任务';

/**
 * The shared task editors, for the pickers and the detail editor. They read only the fields of a
 * task record, so a draft card opens in them as it is; saving goes back through the operations.
 */
interface DraftEditors {
  openTaskDetail(request: { task: TaskRecord; trigger: HTMLElement | null }): void;
  openRepeatPicker(request: { event: MouseEvent; task: TaskRecord }): void;
  openParticipantPicker(request: { event: MouseEvent; task: TaskRecord }): void;
}

export function useDraftCardActions() {
  const controller = useWorkspaceController();
  const editorsState = inject(TASK_EDITORS_STATE, null);
  const editors = (editorsState?.editors ?? null) as DraftEditors | null;

  return {
    hasEditors: editors !== null,
    rename(draft: DraftTask, title: string): void {
      const next = title.trim();
      if (next && next !== draft.title) void controller.patchTask(draft.id, { title: next });
    },
    cyclePriority: (draft: DraftTask) => void controller.cycleTaskPriority(draft.id),
    toggleExpanded: (draft: DraftTask) => controller.toggleTaskExpanded(draft.id),
    async setTime(draft: DraftTask, key: 'startAt' | 'dueAt', seconds: number): Promise<void> {
      await controller.patchTask(draft.id, { [key]: seconds });
      toast.success(`${key === 'startAt' ? '开始' : '结束'}时间已更新`);
    },
    toggleSubtask: (draft: DraftTask, subtaskId: string) => void controller.toggleSubtask(draft.id, subtaskId),
    renameSubtask(draft: DraftTask, subtaskId: string, name: string): void {
      const next = name.trim();
      if (next) void controller.updateSubtask(draft.id, subtaskId, { name: next });
    },
    addSubtask: (draft: DraftTask) => void controller.addSubtask(draft.id, NEW_SUBTASK_NAME),
    async moveSubtask(draft: DraftTask, from: number, to: number): Promise<void> {
      if (from === to) return;
      await controller.moveSubtask(draft.id, from, to);
      toast.success(SUBTASK_ORDER_TEXT);
    },
    openDetail: (draft: DraftTask, trigger: HTMLElement | null) => editors?.openTaskDetail({ task: draft, trigger }),
    openRepeat: (draft: DraftTask, event: MouseEvent) => editors?.openRepeatPicker({ event, task: draft }),
    openParticipants: (draft: DraftTask, event: MouseEvent) => editors?.openParticipantPicker({ event, task: draft }),
  };
}

export type DraftCardActions = ReturnType<typeof useDraftCardActions>;
