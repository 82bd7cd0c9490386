// Loads the occurrences of the board's repeating tasks in the days the calendar shows, a few
// requests at a time, and keeps answers already had for a task unchanged since. Answers from a
// range the calendar has left are dropped; a task whose occurrences cannot be had still shows
// on its own day.
import { computed, onScopeDispose, shallowRef, watch } from 'vue';
import { listRepeatOccurrences } from '../../todo-api';
import type { BoardRow } from '../board-rows';
import { isRepeating, type OccurrenceTimes } from './calendar-occurrences';

export type OccurrenceLoader = (taskId: string, range: { start_at: number; end_at: number }) => Promise<readonly OccurrenceTimes[]>;

export const loadOccurrencesFromService: OccurrenceLoader = async (taskId, range) => {
  const answer = await listRepeatOccurrences(taskId, range);
  return Array.isArray(answer) ? answer : (answer.items ?? []);
};

const PARALLEL_REQUESTS = 4;
/** Answers kept for going back and forth between periods; beyond this the oldest go. */
const KEPT_ANSWERS = 400;

export function useCalendarOccurrences(
  rows: () => readonly BoardRow[],
  range: () => { from: number; to: number },
  load: OccurrenceLoader = loadOccurrencesFromService,
) {
  const occurrences = shallowRef<ReadonlyMap<string, readonly OccurrenceTimes[]>>(new Map());
  const answers = new Map<string, readonly OccurrenceTimes[]>();
  let generation = 0;

  const keyOf = (row: BoardRow, from: number, to: number) => `${row.id}|${row.updatedAt ?? ''}|${row.repeatType}|${from}|${to}`;

  async function refresh(repeating: readonly BoardRow[], from: number, to: number): Promise<void> {
    const mine = ++generation;
    const missing = repeating.filter((row) => !answers.has(keyOf(row, from, to)));
    let next = 0;
    const worker = async () => {
      while (next < missing.length && mine === generation) {
        const row = missing[next++]!;
        try {
          answers.set(keyOf(row, from, to), await load(row.id, { start_at: from, end_at: to }));
        } catch {
          // The task keeps its own place; the occurrences come with the next change of range.
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(PARALLEL_REQUESTS, missing.length) }, worker));
    if (mine !== generation) return;
    while (answers.size > KEPT_ANSWERS) answers.delete(answers.keys().next().value!);
    const found = new Map<string, readonly OccurrenceTimes[]>();
    for (const row of repeating) {
      const answer = answers.get(keyOf(row, from, to));
      if (answer) found.set(row.id, answer);
    }
    occurrences.value = found;
  }

  const wanted = computed(() => {
    const { from, to } = range();
    const repeating = rows().filter(isRepeating);
    return { from, to, repeating, key: `${from}-${to}:${repeating.map((row) => keyOf(row, from, to)).join(',')}` };
  });
  watch(
    () => wanted.value.key,
    () => void refresh(wanted.value.repeating, wanted.value.from, wanted.value.to),
    { immediate: true },
  );
  onScopeDispose(() => {
    generation += 1;
  });
  return occurrences;
}
