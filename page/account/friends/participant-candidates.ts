// The participant picker's people. Everyone is carried with their user id, so two friends who
// share a name stay two people and the chosen one is the one who gets the task.
import { friendDisplayName, type Friend, type UserSummary } from './friend-records';
import { initialOf } from './friend-rows';

export const RECENT_COLLABORATORS_GROUP = '最近协作';

export interface Candidate {
  /** The user id, or "name:" + the name for someone typed in without an account. */
  key: string;
  userId: string | null;
  name: string;
  nickname: string;
  remark: string;
  avatar: string;
  group: string;
  initial: string;
  phone: string;
  /** Tells apart people who share a name: "尾号" + the last four phone digits. */
  hint: string;
}

export interface SelectedPerson {
  name: string;
  userId: string | null;
}

export function keyOf(person: SelectedPerson): string {
  return person.userId ? person.userId : `name:${person.name.trim()}`;
}

function friendCandidate(friend: Friend, groupNameById: Readonly<Record<string, string>>): Candidate {
  const name = friendDisplayName(friend);
  return {
    key: friend.user_id,
    userId: friend.user_id,
    name,
    nickname: friend.nickname,
    remark: friend.remark ?? '',
    avatar: friend.avatar,
    group: (friend.group_id && groupNameById[friend.group_id]) || friend.group_name || '我的好友',
    initial: initialOf(name),
    phone: friend.phone,
    hint: '',
  };
}

function personCandidate(person: SelectedPerson, summary: UserSummary | undefined, group: string): Candidate {
  const name = person.name.trim() || summary?.nickname || summary?.phone || person.userId || '';
  return {
    key: keyOf(person),
    userId: person.userId,
    name,
    nickname: summary?.nickname ?? '',
    remark: '',
    avatar: summary?.avatar ?? '',
    group,
    initial: initialOf(name),
    phone: summary?.phone ?? '',
    hint: '',
  };
}

/** Each key once, the first kept; same-named people get their phone's last four digits as a hint. */
function settle(list: Candidate[]): Candidate[] {
  const seen = new Set<string>();
  const unique = list.filter((candidate) => {
    if (candidate.name === '' || seen.has(candidate.key)) return false;
    seen.add(candidate.key);
    return true;
  });
  const countByName = new Map<string, number>();
  for (const candidate of unique) countByName.set(candidate.name, (countByName.get(candidate.name) ?? 0) + 1);
  return unique.map((candidate) => {
    if ((countByName.get(candidate.name) ?? 0) < 2) return candidate;
    const digits = candidate.phone.replace(/\D/g, '');
    const hint = digits.length >= 4 ? `尾号${digits.slice(-4)}` : candidate.userId ? `ID ${candidate.userId.slice(0, 6)}` : '';
    return { ...candidate, hint };
  });
}

export interface BoardCandidateSource {
  selected: readonly SelectedPerson[];
  friends: readonly Friend[];
  groupNameById: Readonly<Record<string, string>>;
  summaries: Readonly<Record<string, UserSummary>>;
}

/** On the board: the people already chosen, then every friend. */
export function boardCandidates(source: BoardCandidateSource): Candidate[] {
  const friendsById = new Map(source.friends.map((friend) => [friend.user_id, friend]));
  const chosen = source.selected.map((person) => {
    const friend = person.userId ? friendsById.get(person.userId) : undefined;
    if (friend) return friendCandidate(friend, source.groupNameById);
    return personCandidate(person, person.userId ? source.summaries[person.userId] : undefined, '');
  });
  return settle([...chosen, ...source.friends.map((friend) => friendCandidate(friend, source.groupNameById))]);
}

export interface DraftCandidateSource {
  friends: readonly Friend[];
  groupNameById: Readonly<Record<string, string>>;
  /** Everyone named on any draft card. */
  draftPeople: readonly SelectedPerson[];
}

/** On draft cards: the friends, then people named on drafts who are not friends ("最近协作"). */
export function draftCandidates(source: DraftCandidateSource): Candidate[] {
  const friendIds = new Set(source.friends.map((friend) => friend.user_id));
  const friendNames = new Set(source.friends.map((friend) => friendDisplayName(friend)));
  const others = source.draftPeople.filter((person) =>
    person.userId ? !friendIds.has(person.userId) : !friendNames.has(person.name.trim()),
  );
  return settle([
    ...source.friends.map((friend) => friendCandidate(friend, source.groupNameById)),
    ...others.map((person) => personCandidate(person, undefined, RECENT_COLLABORATORS_GROUP)),
  ]);
}

export function candidateMatches(candidate: Candidate, keyword: string): boolean {
  const needle = keyword.trim().toLowerCase();
  if (needle === '') return true;
  return [candidate.name, candidate.nickname, candidate.remark].some((field) => field.toLowerCase().includes(needle));
}

export interface CurrentUser {
  id: string | null;
  nickname: string;
  phone: string;
}

export interface ResolvedParticipants {
  participants: string[];
  participantUserIds: string[];
}

/**
 * The chosen people as the task's parallel name and id lists. A name chosen without an id gets
 * one from `directory` (name → ids of the people known by it) only when exactly one person has
 * it. The user is never a participant of their own task; everyone is listed once.
 */
export function resolveParticipants(
  selection: readonly SelectedPerson[],
  directory: ReadonlyMap<string, ReadonlySet<string>>,
  me: CurrentUser,
): ResolvedParticipants {
  const myNames = new Set([me.nickname.trim(), me.phone.trim(), '我'].filter(Boolean));
  const seen = new Set<string>();
  const result: ResolvedParticipants = { participants: [], participantUserIds: [] };
  for (const person of selection) {
    const name = person.name.trim();
    const ids = directory.get(name);
    const userId = person.userId || (ids && ids.size === 1 ? [...ids][0]! : '');
    if (userId !== '' && me.id && userId === me.id) continue;
    if (userId === '' && !me.id && myNames.has(name)) continue;
    if (userId === '' && me.id && name === '我') continue;
    const key = userId || `name:${name}`;
    if (name === '' || seen.has(key)) continue;
    seen.add(key);
    result.participants.push(name);
    result.participantUserIds.push(userId);
  }
  return result;
}

/** Name → ids of everyone known by that name, from any number of (name, id) lists. */
export function nameDirectory(...lists: Array<ReadonlyArray<{ name: string; userId: string | null }>>): Map<string, Set<string>> {
  const directory = new Map<string, Set<string>>();
  for (const list of lists) {
    for (const { name, userId } of list) {
      const clean = name.trim();
      if (clean === '' || !userId) continue;
      const ids = directory.get(clean) ?? new Set<string>();
      ids.add(userId);
      directory.set(clean, ids);
    }
  }
  return directory;
}

export function selectionOf(task: { participants: readonly string[]; participantUserIds: readonly string[] }): SelectedPerson[] {
  return task.participants.map((name, index) => ({ name, userId: task.participantUserIds[index] || null }));
}
