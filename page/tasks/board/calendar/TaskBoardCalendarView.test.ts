import { mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { deriveBoardRows } from '../board-rows';
import { at, boardTask } from '../board-test-tasks';
import type { TaskRecord } from '../../task-record';
import TaskBoardCalendarView from './TaskBoardCalendarView.vue';
import type { OccurrenceLoader } from './use-calendar-occurrences';

// "Now": Tuesday 15 December 2026, 10:00.
const NOW = new Date(2026, 11, 15, 10);

const rows = (tasks: Partial<TaskRecord>[]) => deriveBoardRows(tasks.map((task, index) => boardTask({ id: `t${index}`, title: `任务${index}`, ...task })));

let wrapper: VueWrapper | undefined;
function mountCalendar(tasks: Partial<TaskRecord>[] = [], loadOccurrences: OccurrenceLoader = async () => []) {
  wrapper = mount(TaskBoardCalendarView, {
    props: { tasks: rows(tasks), cellNote: () => '', cellBadge: () => '', dayTitle: () => '', loadOccurrences },
    attachTo: document.body,
  });
  return wrapper;
}

const title = () => wrapper!.find('[data-calendar-title]').text();
const toasts = () => (wrapper!.emitted('toast') ?? []).map(([text]) => text);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
  vi.useRealTimers();
});

describe('the calendar view', () => {
  test('starts on this month; modes, steps and 今天 change the title and say so', async () => {
    const view = mountCalendar();
    expect(title()).toBe('2026年12月');
    expect(view.find('section').attributes('aria-label')).toBe('2026年12月任务日历');

    const steps: [string, string, string][] = [
      ['[data-calendar-step="next"]', '2027年1月', '已切换到2027年1月'],
      ['[data-calendar-today]', '2026年12月', '已回到今天'],
      ['[data-calendar-mode-button="week"]', '第51周 12月14日-12月20日', '已切换到周视图'],
      ['[data-calendar-step="previous"]', '第50周 12月7日-12月13日', '已切换到第50周 12月7日-12月13日'],
      // The week stepped back from Tuesday the 15th keeps its Tuesday.
      ['[data-calendar-mode-button="day"]', '12月8日 周二', '已切换到日视图'],
      ['[data-calendar-step="previous"]', '12月7日 周一', '已切换到12月7日 周一'],
      ['[data-calendar-today]', '12月15日 周二', '已回到今天'],
      ['[data-calendar-mode-button="month"]', '2026年12月', '已切换到月视图'],
    ];
    for (const [button, expectedTitle, expectedToast] of steps) {
      await view.find(button).trigger('click');
      expect([title(), toasts().at(-1)]).toEqual([expectedTitle, expectedToast]);
    }
    expect(view.emitted('modeChange')).toEqual([['week'], ['day'], ['month']]);
  });

  test.each([
    ['month', '下一年', '.date-picker__option:nth-of-type(3)', '2027年3月', '已选择2027年3月'],
    ['week', null, '.date-picker__week:first-child', '第48周 11月23日-11月29日', '已选择第48周 11月23日-11月29日'],
    // January 2027's grid starts on Sunday 27 December: its eighth day is Sunday 3 January.
    ['day', '下个月', '.date-picker__day:nth-of-type(8)', '1月3日 周日', '已选择1月3日 周日'],
  ] as const)('the %s picker chooses a period', async (mode, stepper, choice, expectedTitle, expectedToast) => {
    const view = mountCalendar();
    if (mode !== 'month') await view.find(`[data-calendar-mode-button="${mode}"]`).trigger('click');
    await view.find('[data-calendar-title]').trigger('click');
    const picker = view.find<HTMLElement>('[data-calendar-picker]');
    expect(picker.attributes('data-picker-mode')).toBe(mode);
    const size = { month: ['252px', '320px'], week: ['252px', '360px'], day: ['324px', '360px'] }[mode];
    expect([picker.element.style.width, picker.element.style.height]).toEqual(size);
    if (stepper) await view.find(`[aria-label="${stepper}"]`).trigger('click');
    await view.find(choice).trigger('click');
    expect([title(), toasts().at(-1)]).toEqual([expectedTitle, expectedToast]);
    expect(view.find('[data-calendar-picker]').exists()).toBe(false);
  });

  test('a click elsewhere in the calendar closes the picker', async () => {
    const view = mountCalendar();
    await view.find('[data-calendar-title]').trigger('click');
    expect(view.find('[data-calendar-picker]').exists()).toBe(true);
    await view.find('.calendar__body').trigger('click');
    expect(view.find('[data-calendar-picker]').exists()).toBe(false);
  });

  test('"+{n}" in a crowded day hands the board the tasks it could not show; an entry opens its task', async () => {
    const view = mountCalendar(Array.from({ length: 5 }, (_, index) => ({ startAt: at(2026, 12, 17, 9 + index), dueAt: at(2026, 12, 17, 10 + index) })));
    const cell = view.find('[data-calendar-day="12-17"]');
    expect(cell.findAll('.month-entry').map((entry) => entry.text())).toEqual(['任务0', '任务1', '任务2']);
    await cell.find('[data-calendar-more]').trigger('click');
    const [[more]] = view.emitted('calendarMore') as [[{ tasks: { id: string }[] }]];
    expect(more.tasks.map((task) => task.id)).toEqual(['t3', 't4']);
    await cell.find('.month-entry').trigger('click');
    expect((view.emitted('taskDetail') as [[{ task: { id: string } }]])[0]![0].task.id).toBe('t0');
    await cell.find('.month-entry').trigger('contextmenu');
    expect((view.emitted('taskContext') as [[{ task: { id: string } }]])[0]![0].task.id).toBe('t0');
  });

  test('the week puts each task on its clock time, the same-time block\'s "+{k}" lists the others, and titles stay text', async () => {
    const view = mountCalendar([
      { title: '<b>评审</b>', startAt: at(2026, 12, 15, 15), dueAt: at(2026, 12, 15, 16) },
      { startAt: at(2026, 12, 15, 15, 30), dueAt: at(2026, 12, 15, 16, 30), status: '阻塞中' },
      { title: '出差', startAt: at(2026, 12, 14, 9), dueAt: at(2026, 12, 17, 18) },
    ]);
    await view.find('[data-calendar-mode-button="week"]').trigger('click');
    const block = view.find('[data-calendar-block="t0"]');
    expect(block.attributes('data-block-top')).toBe('900');
    expect(block.element.getAttribute('style')).toContain('top: 720px');
    expect(block.find('.grid-block__title').text()).toBe('<b>评审</b>');
    expect(block.find('b').exists()).toBe(false);
    expect(block.findAll('.grid-block__dot').map((dot) => dot.classes().at(-1))).toEqual(['dot--blocked']);
    await block.find('[data-calendar-more]').trigger('click');
    expect((view.emitted('calendarMore') as [[{ tasks: { id: string }[] }]])[0]![0].tasks.map((task) => task.id)).toEqual(['t1']);
    const strip = view.find('[data-calendar-strip] [data-calendar-task-id="t2"]');
    expect(strip.element.getAttribute('style')).toContain('grid-column: 1 / 5');
    expect(view.find('.week-view__day--saturday').text()).toBe('12/19 周六');
  });

  test('a repeating task shows on each of its occurrences in the shown days; opening one opens the task', async () => {
    const weekly = (day: number) => ({ start_at: at(2026, 12, day, 9), due_at: at(2026, 12, day, 10), occurrence_at: at(2026, 12, day, 9) });
    const asked: { start_at: number; end_at: number }[] = [];
    const view = mountCalendar([{ title: '周会', repeatType: 'weekly', startAt: at(2026, 12, 1, 9), dueAt: at(2026, 12, 1, 10) }], async (_taskId, range) => {
      asked.push(range);
      return [1, 8, 15, 22, 29].map(weekly);
    });
    await vi.advanceTimersByTimeAsync(0);
    // The month grid runs from Monday 30 November to Sunday 10 January.
    expect(asked).toEqual([{ start_at: at(2026, 11, 30), end_at: at(2027, 1, 11) }]);
    const days = view.findAll('[data-calendar-task-id="t0"]').map((entry) => entry.element.closest('[data-calendar-day]')!.getAttribute('data-calendar-day'));
    expect(days).toEqual(['12-1', '12-8', '12-15', '12-22', '12-29']);
    await view.findAll('[data-calendar-task-id="t0"]')[2]!.trigger('click');
    expect((view.emitted('taskDetail') as [[{ task: { id: string } }]])[0]![0].task.id).toBe('t0');

    await view.find('[data-calendar-mode-button="week"]').trigger('click');
    await vi.advanceTimersByTimeAsync(0);
    expect(asked.at(-1)).toEqual({ start_at: at(2026, 12, 14), end_at: at(2026, 12, 21) });
    expect(view.findAll('[data-calendar-block="t0"]')).toHaveLength(1);
  });
});
