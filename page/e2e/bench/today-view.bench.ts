// Figures for the today view, printed, never asserted:
// - timeline, figures and next-step candidates for 300 tasks;
// - 2,000 memos filtered per keystroke.
// The view's own figures (mount, a cache changed by another window) run in Chromium: today-view.mjs.
import { describe, it } from 'vitest';
import { defaultMemoFilters, memoCardFromService, visibleMemos } from '../../assistant/memo-record';
import type { ServiceTodo } from '../../tasks/task-record';
import { dayStartMs, todayDate } from '../../tasks/today-calendar';
import { todayTaskFromService } from '../../tasks/today-task';
import { dayFigures, nextStepCandidates, timelineEntries, timelineSections } from '../../tasks/today-timeline';


const RUNS = 200;
function percentile(values: number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? Number.NaN;
}
const figure = (name: string, values: number[]) =>
  console.log(`[bench] ${name}: median ${percentile(values, 0.5).toFixed(2)} ms, p95 ${percentile(values, 0.95).toFixed(2)} ms (${values.length} runs)`);

const TODAY = todayDate();
const DAY_START = dayStartMs(TODAY) / 1000;
const todos = (count: number, spreadDays = 1): ServiceTodo[] =>
  Array.from({ length: count }, (_, index) => {
    const start = DAY_START + ((index * 7919) % (spreadDays * 86400)) - (spreadDays > 1 ? 86400 : 0);
    return {
      id: `T${index}`,
      user_id: 'U1',
      name: `任务 ${index}`,
      priority: ['high', 'medium', 'low'][index % 3],
      start_at: start,
      due_at: start + 3600,
      completed: index % 4 === 0,
      subtasks: [{ id: `S${index}`, name: '子任务', sort_order: 0 }],
    };
  });

describe('today view figures', () => {
  it('timeline, figures and candidates for 300 tasks', () => {
    const tasks = todos(300).map((todo) => todayTaskFromService(todo, 'U1'));
    const times: number[] = [];
    for (let run = 0; run < RUNS; run += 1) {
      const started = performance.now();
      const entries = timelineEntries(tasks, dayStartMs(TODAY), Date.now());
      timelineSections(entries);
      dayFigures(entries);
      nextStepCandidates(entries, Date.now());
      times.push(performance.now() - started);
    }
    figure('timeline + figures + candidates, 300 tasks', times);
  });

  it('2,000 memos filtered per keystroke', () => {
    const cards = Array.from({ length: 2000 }, (_, index) =>
      memoCardFromService({ id: `M${index}`, title: `备忘 ${index}`, content: '会议纪要 周报 客户'.repeat(index % 5), source: index % 2 ? '企业微信' : 'manual', created_at: DAY_START - index * 3600 }),
    );
    const times: number[] = [];
    const typed = '会议纪要';
    for (let run = 0; run < RUNS; run += 1) {
      const started = performance.now();
      visibleMemos(cards, { ...defaultMemoFilters(), searchText: typed.slice(0, (run % typed.length) + 1) }, TODAY);
      times.push(performance.now() - started);
    }
    figure('memo list filtered per keystroke, 2,000 memos', times);
  });
});
