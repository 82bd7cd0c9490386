// Small task records for the board's tests.
import type { TaskRecord } from '../task-record';

/** Seconds of a local date and time. */
export const at = (year: number, month: number, day: number, hour = 0, minute = 0, second = 0) =>
  new Date(year, month - 1, day, hour, minute, second).getTime() / 1000;

/** "Now" of the tests: Tuesday 15 December 2026, 10:00 local time. */
export const NOW = new Date(2026, 11, 15, 10, 0, 0);

export function boardTask(overrides: Partial<TaskRecord> = {}): TaskRecord {
  return {
    id: 'task-1',
    ownerUserId: 'user-1',
    viewerRole: 'owner',
    ownerName: '',
    ownerAvatar: '',
    isParticipating: false,
    isRepeatOccurrence: false,
    templateTodoId: null,
    occurrenceAt: null,
    occurrenceReminderAt: null,
    occurrenceCompletedAt: null,
    occurrenceManualStatus: null,
    title: '任务',
    rawInput: '',
    notes: '',
    source: 'manual',
    groupId: null,
    group: '',
    createdAt: at(2026, 12, 1, 9),
    updatedAt: at(2026, 12, 1, 9),
    completed: false,
    completedAt: null,
    startAt: at(2026, 12, 15, 9),
    dueAt: at(2026, 12, 15, 18),
    priority: 'medium',
    status: '待开始',
    displayStatus: '',
    reminderType: 'due',
    repeatType: 'single',
    repeatRule: null,
    participants: [],
    participantUserIds: [],
    participantAvatars: [],
    completionDone: 0,
    completionTotal: 1,
    allCollaboratorsCompleted: false,
    ownerCompleted: false,
    completedParticipantUserIds: [],
    mineCompleted: false,
    subtasks: [],
    selected: false,
    expanded: false,
    applied: false,
    ...overrides,
  };
}
