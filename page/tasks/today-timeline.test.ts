import { describe, expect, it } from 'vitest';
import type { ServiceTodo } from './task-record';
import { dayStartMs } from './today-calendar';
import { isTodoVisibleOnDay, todayTaskFromService, type TodayTask } from './today-task';
import { dayFigures, keepUnchangedRows, nextStepCandidates, timelineEntries, timelineSections, type TimelineEntry } from './today-timeline';

const DAY = '2026-06-01';
const START = dayStartMs(DAY) / 1000;
const H = 3600;
/** Seconds at hour:minute of the selected day in UTC+8. */
const at = (hour: number, minute = 0) => START + hour * H + minute * 60;

const task = (name: string, fields: Partial<TodayTask> = {}): TodayTask => ({
  key: name,
  id: name,
  isRepeatOccurrence: false,
  templateTodoId: null,
  occurrenceAt: null,
  occurrenceReminderAt: null,
  occurrenceCompletedAt: null,
  occurrenceManualStatus: null,
  isOwner: true,
  name,
  description: '',
  source: '手动创建',
  priority: 'medium',
  startAt: at(9),
  dueAt: at(10),
  reminder: null,
  createdAt: 0,
  completed: false,
  collapsed: false,
  expanded: true,
  deletedAt: null,
  subtasks: [],
  ...fields,
});

const NOW = at(12) * 1000;
const sectionsOf = (tasks: TodayTask[]) =>
  timelineSections(timelineEntries(tasks, dayStartMs(DAY), NOW)).map((section) => [
    section.key,
    section.rows.map((row) => (row.kind === 'slot' ? 'slot' : row.task.name)),
  ]);

describe('the timeline of a day', () => {
  it.each<[string, TodayTask[], Array<[string, string[]]>]>([
    [
      'a lone morning task gets one slot in each other day part',
      [task('晨会')],
      [['previous', ['slot']], ['crossDay', ['slot']], ['dawn', ['slot']], ['morning', ['晨会']], ['afternoon', ['slot']], ['evening', ['slot']]],
    ],
    [
      'a 26-hour task is cross-day and one due yesterday is carried over',
      [task('跨天', { startAt: at(-16), dueAt: at(10) }), task('逾期', { startAt: at(-20), dueAt: at(-19) })],
      [['previous', ['逾期']], ['crossDay', ['跨天']], ['dawn', ['slot']], ['morning', ['slot']], ['afternoon', ['slot']], ['evening', ['slot']]],
    ],
    [
      'four day-part tasks leave no slots in the day parts',
      [task('a', { startAt: at(1) }), task('b', { startAt: at(8) }), task('c', { startAt: at(13) }), task('d', { startAt: at(13, 30) })],
      [['previous', ['slot']], ['crossDay', ['slot']], ['dawn', ['a']], ['morning', ['b']], ['afternoon', ['c', 'd']]],
    ],
    [
      'order: anchor, then priority high first, then stored order',
      [task('late', { startAt: at(11) }), task('low', { startAt: at(9), priority: 'low' }), task('high', { startAt: at(9), priority: 'high' }), task('mid', { startAt: at(9) })],
      [['previous', ['slot']], ['crossDay', ['slot']], ['morning', ['high', 'mid', 'low', 'late']]],
    ],
  ])('%s', (_name, tasks, expected) => expect(sectionsOf(tasks)).toEqual(expected));

  it('keeps the rows that say what they said before, and only those', () => {
    const same = task('same', { startAt: at(8) });
    const done = task('done', { startAt: at(9), completed: true, subtasks: [{ id: 's', name: '子任务', completed: false }] });
    const renamed = task('renamed', { startAt: at(10) });
    const timeShared = task('shared', { startAt: at(11) });
    const sections = (tasks: TodayTask[], now = NOW) => timelineSections(timelineEntries(tasks, dayStartMs(DAY), now));
    const rows = (list: ReturnType<typeof sections>) =>
      new Map(list.flatMap((section) => section.rows).flatMap((row) => (row.kind === 'task' ? [[row.task.key, row] as const] : [])));
    const before = keepUnchangedRows(sections([same, done, renamed, timeShared]), undefined);
    // A task joins at 11:00: the shared row loses its time. The renamed task is a new record.
    const after = keepUnchangedRows(
      sections([same, done, { ...renamed, name: 'new name' }, timeShared, task('joined', { startAt: at(11), priority: 'high' })]),
      before,
    );
    const kept = [...rows(after)].map(([key, row]) => [key, row === rows(before).get(key)]);
    expect(kept).toEqual([['same', true], ['done', true], ['renamed', false], ['joined', false], ['shared', false]]);
    // The clock moving into a task makes it active: its row is new.
    const later = keepUnchangedRows(sections([same, done], at(8, 30) * 1000), keepUnchangedRows(sections([same, done]), undefined));
    expect(rows(later).get('same')!.active).toBe(true);
  });

  it('hides deleted tasks, tasks of other days and completed carried-over tasks', () => {
    const tasks = [
      task('deleted', { deletedAt: 5 }),
      task('tomorrow', { startAt: at(33), dueAt: at(34) }),
      task('done yesterday', { startAt: at(-20), dueAt: at(-19), completed: true }),
    ];
    expect(timelineEntries(tasks, dayStartMs(DAY), NOW)).toEqual([]);
  });

  it('shows the time of two tasks at 10:00 once and a completed task with all subtasks done', () => {
    const subtasks = [{ id: 's1', name: '一', completed: false }];
    const [section] = timelineSections(timelineEntries([task('a', { startAt: at(10) }), task('b', { startAt: at(10), completed: true, subtasks })], dayStartMs(DAY), NOW)).filter(
      (item) => item.key === 'morning',
    );
    const rows = section!.rows as TimelineEntry[];
    expect(rows.map((row) => row.timeText)).toEqual([rows[0]!.timeText, '']);
    expect(rows[0]!.timeText).toMatch(/^\d{2}:\d{2}$/);
    expect(rows[1]!.subtasks).toEqual([{ id: 's1', name: '一', completed: true }]);
  });

  it('counts only the day parts in the figures', () => {
    const entries = timelineEntries(
      [task('a', { completed: true }), task('b'), task('c'), task('old', { startAt: at(-20), dueAt: at(-19) })],
      dayStartMs(DAY),
      NOW,
    );
    expect(dayFigures(entries)).toEqual({ total: 3, done: 1, open: 2, progress: 33, angle: 33 * 3.6 });
    expect(dayFigures([])).toMatchObject({ total: 0, progress: 100, angle: 360 });
  });

  it('orders next-step candidates: active, nearest to now, overdue, priority', () => {
    const entries = timelineEntries(
      [
        task('far', { startAt: at(20), dueAt: at(21) }),
        task('near', { startAt: at(13), dueAt: at(14) }),
        task('active', { startAt: at(6), dueAt: at(18) }),
        task('done', { startAt: at(12), dueAt: at(13), completed: true }),
        task('near high', { startAt: at(11), dueAt: at(11, 30), priority: 'high' }),
        task('near low', { startAt: at(13), dueAt: at(14), priority: 'low' }),
      ],
      dayStartMs(DAY),
      NOW,
    );
    expect(nextStepCandidates(entries, NOW).map((entry) => entry.task.name)).toEqual(['active', 'near high', 'near', 'near low', 'far']);
  });
});

const todo = (fields: Partial<ServiceTodo>): ServiceTodo => ({ id: 't', name: 't', ...fields });

describe('which service records belong on a day', () => {
  const dayStart = dayStartMs(DAY);
  it.each<[string, Partial<ServiceTodo>, boolean]>([
    ['starts on the day', { start_at: at(9), due_at: at(10) }, true],
    ['spans the day', { start_at: at(-30), due_at: at(40) }, true],
    ['tomorrow', { start_at: at(30), due_at: at(31) }, false],
    ['open and due yesterday', { start_at: at(-30), due_at: at(-20) }, true],
    ['completed and due yesterday', { start_at: at(-30), due_at: at(-20), completed: true }, false],
    ['deleted', { start_at: at(9), due_at: at(10), deleted_at: 5 }, false],
    ['canceled occurrence', { start_at: at(9), due_at: at(10), occurrence_manual_status: 'canceled' }, false],
    ['canceled by display status', { start_at: at(9), due_at: at(10), display_status: 'canceled' }, false],
    ['a repeating template', { start_at: at(9), due_at: at(10), repeat_rule_id: 'r' }, false],
    ['an occurrence of a repeating task', { start_at: at(9), due_at: at(10), repeat_rule_id: 'r', is_repeat_occurrence: true, occurrence_at: at(9) }, true],
    ['only a due on the day', { due_at: at(15) }, true],
    ['only a creation time on the day', { created_at: at(15) }, true],
    ['only a creation time the day before', { created_at: at(-3) }, false],
  ])('%s: %s', (_name, fields, expected) => expect(isTodoVisibleOnDay(todo(fields), dayStart)).toBe(expected));
});

describe('the today task record', () => {
  it('reads owner, participant completion, priority, reminder and subtasks', () => {
    const base = todo({
      user_id: 'owner',
      priority: 'urgent',
      start_at: at(9),
      due_at: at(10),
      reminder: { method: 'app', remind_at: at(8) },
      subtasks: [
        { id: 'b', name: 'B', sort_order: 2, completed_at: 5 },
        { id: 'a', name: 'A', sort_order: 1 },
        { id: 'x', name: 'X', deleted_at: 3 },
      ],
      participants: [{ user_id: 'me', completed: true }],
      completed: false,
    });
    const mine = todayTaskFromService(base, 'me');
    expect(mine).toMatchObject({ isOwner: false, completed: true, priority: 'high', source: '手动创建', reminder: { triggerAt: at(8) } });
    expect(mine.subtasks).toEqual([
      { id: 'a', name: 'A', completed: false },
      { id: 'b', name: 'B', completed: true },
    ]);
    expect(todayTaskFromService(base, 'owner')).toMatchObject({ isOwner: true, completed: false });
    const occurrence = todayTaskFromService(
      todo({ id: 'o', template_todo_id: 'tpl', is_repeat_occurrence: true, occurrence_at: at(9), occurrence_reminder_at: at(8, 45), raw_input: '原话' }),
      'me',
    );
    expect(occurrence).toMatchObject({ key: `tpl:${at(9)}`, description: '原话', reminder: { triggerAt: at(8, 45), recurrence: 'once' } });
  });
});
