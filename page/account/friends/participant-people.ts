// The people of a shared task as its participant cell shows them, and its completion progress.
import type { TaskRecord } from '../../tasks/task-record';
import { initialOf } from './friend-rows';

export type ParticipantTask = Pick<
  TaskRecord,
  | 'id'
  | 'participants'
  | 'participantUserIds'
  | 'participantAvatars'
  | 'ownerUserId'
  | 'ownerName'
  | 'ownerAvatar'
  | 'completionDone'
  | 'completionTotal'
  | 'allCollaboratorsCompleted'
  | 'completedParticipantUserIds'
  | 'completed'
  | 'ownerCompleted'
  | 'isParticipating'
  | 'title'
>;

export interface CellPerson {
  /** The user id, '' for a name typed without one. */
  userId: string;
  name: string;
  avatar: string;
}

export interface PeopleOptions {
  includeOwner?: boolean;
  /** The current user, who is not listed. */
  excludeUserId?: string | null;
}

/**
 * The owner (when asked) and the participants, each once: people with an id by id, people
 * without one by name. The current user and empty names are left out.
 */
export function cellPeople(task: ParticipantTask, options: PeopleOptions = {}): CellPerson[] {
  const people: CellPerson[] = [];
  const seenIds = new Set<string>();
  const seenNames = new Set<string>();
  const add = (userId: string, name: string, avatar: string) => {
    const cleanName = name.trim();
    if (cleanName === '') return;
    if (userId !== '' && options.excludeUserId && userId === options.excludeUserId) return;
    if (userId !== '' ? seenIds.has(userId) : seenNames.has(cleanName)) return;
    if (userId !== '') seenIds.add(userId);
    else seenNames.add(cleanName);
    people.push({ userId, name: cleanName, avatar });
  };
  if (options.includeOwner) add(task.ownerUserId, task.ownerName || task.ownerUserId, task.ownerAvatar);
  task.participants.forEach((name, index) => add(task.participantUserIds[index] ?? '', name, task.participantAvatars[index] ?? ''));
  return people;
}

export interface CompletionProgress {
  done: number;
  total: number;
}

/** Shown only when more than one person completes the task. */
export function completionProgress(task: ParticipantTask, peopleCount: number): CompletionProgress | null {
  const total = Math.max(1, task.completionTotal > 0 ? task.completionTotal : peopleCount + 1);
  if (total <= 1) return null;
  const done = task.allCollaboratorsCompleted ? total : Math.min(total, Math.max(0, Math.floor(task.completionDone) || 0));
  return { done, total };
}

export interface CellModel {
  avatars: Array<{ key: string; image: string; initial: string }>;
  extra: number;
  text: string;
  tooltip: string;
  empty: boolean;
  progress: CompletionProgress | null;
}

export const EMPTY_PARTICIPANT_LABEL = '添加参与人';

export function participantCell(task: ParticipantTask, options: PeopleOptions = {}): CellModel {
  const people = cellPeople(task, options);
  const shown = people.slice(0, 3);
  return {
    avatars: shown.map((person, index) => ({
      key: person.userId || `name:${person.name}:${index}`,
      image: person.avatar,
      initial: initialOf(person.name),
    })),
    extra: Math.max(0, people.length - shown.length),
    text: people.length > 0 ? `${people.length}人参与` : EMPTY_PARTICIPANT_LABEL,
    tooltip: people.map((person) => person.name).join('、'),
    empty: people.length === 0,
    progress: completionProgress(task, cellPeople(task, { excludeUserId: null }).length),
  };
}
