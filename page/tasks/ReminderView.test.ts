import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ReminderView from './ReminderView.vue';
import type { TaskReminderPayload } from './task-reminder';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';

type Handler = (event: { event: string; payload: unknown }) => void;

let calls: Array<[string, string, unknown?]>;
let handlers: Map<string, Handler>;
let wrapper: VueWrapper | undefined;

const reminder = (n: number, extra: Partial<TaskReminderPayload> = {}): TaskReminderPayload => ({
  id: `todo-${n}:start:1700000000`,
  todoId: `todo-${n}`,
  kind: 'start',
  label: '任务开始',
  time: '今天 09:00',
  title: `任务 ${n}`,
  priority: 'high',
  priorityLabel: '高',
  advice: '任务已经开始，需要我帮你整理执行顺序吗？',
  triggerAt: 1700000000,
  ...extra,
});
const notification = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  kind: 'todo_participant_added',
  title: '你被加入了任务',
  content: '小王将你加入任务「周报」',
  payload: { todo_title: `协作 ${id}`, priority: 'low' },
  created_at: Math.floor(Date.now() / 1000) - 120,
  read_at: null,
  ...extra,
});

beforeEach(() => {
  localStorage.clear();
  calls = [];
  handlers = new Map();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  Element.prototype.scrollTo = vi.fn() as never;
  const fake = installFakeNativeBridge('task-reminder');
  calls = fake.calls;
  handlers = fake.handlers;
});

afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
  delete window.__QUORVEL__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

async function mountView() {
  wrapper = mount(ReminderView, { attachTo: document.body });
  await flushPromises();
  return wrapper;
}

async function deliver(name: 'quorvel:reminder-set-payload' | 'quorvel:notification-snapshot', payload: unknown) {
  handlers.get(name)!({ event: name, payload });
  await flushPromises();
}

const cardIds = () => wrapper!.findAll('[data-card-id]').map((card) => card.attributes('data-card-id'));
const invoked = (command: string) => calls.filter(([kind, name]) => kind === 'invoke' && name === command);
const emitted = (event: string) => calls.filter(([kind, name]) => kind === 'emit' && name === event).map(([, , payload]) => payload);
const click = async (selector: string, card?: string) => {
  const scope = card ? wrapper!.get(`[data-card-id="${card}"]`) : wrapper!;
  await scope.get(selector).trigger('click');
  await flushPromises();
};

describe('reminder view start-up', () => {
  it('listens to the payload and the notification snapshot, asks for a snapshot, then reports ready', async () => {
    await mountView();
    expect(calls).toEqual([
      ['listen', 'quorvel:reminder-set-payload'],
      ['listen', 'quorvel:notification-snapshot'],
      ['emit', 'quorvel:notification-snapshot-request', null],
      ['invoke', 'mark_reminder_window_ready', {}],
    ]);
  });

  it('logs a start that fails', async () => {
    delete window.__QUORVEL__;
    await mountView();
    expect(console.error).toHaveBeenCalledWith('[task-reminder] initialize window bridge failed', expect.any(String));
  });
});

describe('card stack', () => {
  it('five task reminders and two notices show three cards and a toggle announcing four more', async () => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [1, 2, 3, 4, 5].map((n) => reminder(n)));
    await deliver('quorvel:notification-snapshot', [notification('a'), notification('b')]);
    expect(cardIds()).toEqual(['task:todo-1:start:1700000000', 'task:todo-2:start:1700000000', 'task:todo-3:start:1700000000']);
    const toggle = wrapper!.get('[data-action="toggle-overflow"]');
    expect(toggle.text()).toBe('还有 4 条任务提醒');
    expect(wrapper!.find('[data-overflow-reminder]').exists()).toBe(false);

    const offsetTop = vi
      .spyOn(HTMLElement.prototype, 'offsetTop', 'get')
      .mockImplementation(function (this: HTMLElement) {
        return this.hasAttribute('data-overflow-reminder') ? 430 : 0;
      });
    await toggle.trigger('click');
    await flushPromises();
    expect(Element.prototype.scrollTo).toHaveBeenLastCalledWith({ top: 384, behavior: 'smooth' });
    offsetTop.mockRestore();
    expect(cardIds()).toHaveLength(7);
    expect(cardIds().slice(5)).toEqual(['collaboration:a', 'collaboration:b']);
    expect(wrapper!.get('[data-overflow-reminder]').attributes('data-card-id')).toBe('task:todo-4:start:1700000000');
    expect(wrapper!.get('[data-action="toggle-overflow"]').text()).toBe('收起额外提醒');
    expect(wrapper!.get('.reminder-stack').attributes('data-scrolling')).toBe('true');

    await click('[data-action="toggle-overflow"]');
    expect(cardIds()).toHaveLength(3);
    expect(Element.prototype.scrollTo).toHaveBeenLastCalledWith({ top: 0, behavior: 'smooth' });
  });

  it('a new batch collapses the expanded stack and scrolls back to its first card', async () => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [1, 2, 3, 4].map((n) => reminder(n)));
    await click('[data-action="toggle-overflow"]');
    expect(cardIds()).toHaveLength(4);

    await deliver('quorvel:reminder-set-payload', [5, 6, 7, 8].map((n) => reminder(n)));
    expect(cardIds()).toHaveLength(3);
    expect(Element.prototype.scrollTo).toHaveBeenLastCalledWith({ top: 0 });
  });

  it('the scrolling flag clears after 700 ms', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await mountView();
    await deliver('quorvel:reminder-set-payload', [1, 2, 3, 4].map((n) => reminder(n)));
    await click('[data-action="toggle-overflow"]');
    expect(wrapper!.get('.reminder-stack').attributes('data-scrolling')).toBe('true');
    vi.advanceTimersByTime(700);
    await flushPromises();
    expect(wrapper!.get('.reminder-stack').attributes('data-scrolling')).toBe('false');
  });

  it('a new batch adds its reminders on top of the unanswered ones, collapses the stack and closes the menu; an empty one changes nothing', async () => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [1, 2, 3, 4].map((n) => reminder(n)));
    await click('[data-action="toggle-overflow"]');
    await click('[data-action="snooze-menu"]', 'task:todo-1:start:1700000000');
    await deliver('quorvel:reminder-set-payload', []);
    expect(cardIds()).toHaveLength(4);
    expect(wrapper!.find('[role="menu"]').exists()).toBe(true);

    await deliver('quorvel:reminder-set-payload', [reminder(7), { id: 'broken' }, reminder(2)]);
    expect(wrapper!.find('[role="menu"]').exists()).toBe(false);
    expect(wrapper!.get('[data-action="toggle-overflow"]').text()).toBe('还有 2 条任务提醒');
    await click('[data-action="toggle-overflow"]');
    expect(cardIds()).toEqual([7, 1, 2, 3, 4].map((n) => `task:todo-${n}:start:1700000000`));
  });

  it('a reminder closed or snoozed here stays gone when the last batch is delivered again', async () => {
    await mountView();
    const batch = [1, 2, 3].map((n) => reminder(n));
    await deliver('quorvel:reminder-set-payload', batch);
    await click('[data-action="close"]', 'task:todo-1:start:1700000000');
    await click('[data-action="snooze-10"]', 'task:todo-2:start:1700000000');
    await deliver('quorvel:reminder-set-payload', batch);
    expect(cardIds()).toEqual(['task:todo-3:start:1700000000']);
  });

  it('a sign-out in the main window takes the reminders off the screen', async () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    await mountView();
    await deliver('quorvel:reminder-set-payload', [reminder(1)]);
    localStorage.removeItem('quorvel-tandel.auth.token');
    window.dispatchEvent(new StorageEvent('storage', { key: 'quorvel-tandel.auth.token', newValue: null }));
    await flushPromises();
    expect(cardIds()).toEqual([]);
  });
});

describe('task reminder cards', () => {
  it.each([
    ['start', 'lucide-clock', false],
    ['due', 'lucide-bell', false],
    ['overdue', 'lucide-alarm-clock', true],
    ['deadline', 'lucide-alarm-clock', true],
  ])('a %s reminder shows its icon and the danger colour only when overdue', async (kind, icon, danger) => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [reminder(1, { kind })]);
    const card = wrapper!.get('[data-card-type="task"]');
    expect(card.get('.reminder-card__icon').classes()).toContain(icon);
    expect(card.get('.reminder-card__time').classes().includes('reminder-card__time--danger')).toBe(danger);
    expect(card.find('[aria-label="关闭提醒"]').exists()).toBe(true);
    expect(card.get('[aria-label="高优先级"]').text()).toBe('高');
  });

  it('snoozes through the menu and by ten minutes, hiding the window after the last card', async () => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [reminder(1), reminder(2), reminder(3)]);
    await click('[data-action="snooze-menu"]', 'task:todo-1:start:1700000000');
    await click('[data-action="snooze-30"]', 'task:todo-1:start:1700000000');
    await click('[data-action="snooze-menu"]', 'task:todo-2:start:1700000000');
    await click('[data-action="snooze-60"]', 'task:todo-2:start:1700000000');
    expect(invoked('hide_reminder_window')).toEqual([]);
    expect(wrapper!.get('[role="status"]').text()).toBe('已设置 60 分钟后再次提醒');
    await click('[data-action="snooze-10"]');
    expect(invoked('snooze_task_reminder').map(([, , args]) => args)).toEqual([
      { reminder: reminder(1), minutes: 30 },
      { reminder: reminder(2), minutes: 60 },
      { reminder: reminder(3), minutes: 10 },
    ]);
    expect(cardIds()).toEqual([]);
    expect(invoked('hide_reminder_window')).toHaveLength(1);
    expect(wrapper!.get('[role="status"]').text()).toBe('');
  });

  it('closing removes the card and hides the window when nothing is left', async () => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [reminder(1)]);
    await deliver('quorvel:notification-snapshot', [notification('a')]);
    await click('[data-action="close"]', 'task:todo-1:start:1700000000');
    expect(cardIds()).toEqual(['collaboration:a']);
    expect(wrapper!.get('[role="status"]').text()).toBe('已关闭提醒');
    expect(invoked('hide_reminder_window')).toEqual([]);
    await click('[data-action="close"]', 'collaboration:a');
    expect(invoked('hide_reminder_window')).toHaveLength(1);
  });

  it('"帮我执行" writes the request, raises the page event and focuses the main window; the card stays', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1700000123456);
    const events: unknown[] = [];
    const onRequest = (event: Event) => events.push((event as CustomEvent).detail);
    window.addEventListener('quorvel:dotodo-request', onRequest);
    await mountView();
    await deliver('quorvel:reminder-set-payload', [reminder(1)]);
    await click('[data-action="hand-over"]');
    window.removeEventListener('quorvel:dotodo-request', onRequest);
    const request = {
      id: 'dotodo_reminder_todo-1:start:1700000000_1700000123456',
      createdAt: 1700000123456,
      entry: 'task_detail',
      task: { title: '任务 1', label: '任务开始', time: '今天 09:00', priority: 'high', advice: reminder(1).advice, source: '任务提醒' },
    };
    expect(JSON.parse(localStorage.getItem('quorvel.dotodo.request.v1')!)).toEqual(request);
    expect(events).toEqual([request]);
    expect(invoked('focus_main_window')).toHaveLength(1);
    expect(cardIds()).toEqual(['task:todo-1:start:1700000000']);
    expect(wrapper!.get('[role="status"]').text()).toBe('已发送执行请求：任务 1');
  });
});

describe('collaboration cards', () => {
  it('show the notice with its accessible names', async () => {
    await mountView();
    await deliver('quorvel:notification-snapshot', [
      notification('nudge', { kind: 'todo_participant_nudge', content: '', title: '', payload: {} }),
      notification('read', { read_at: 1 }),
    ]);
    const card = wrapper!.get('[data-card-id="collaboration:nudge"]');
    expect(card.get('.reminder-card__label').text()).toBe('任务提醒');
    expect(card.get('.reminder-card__time').text()).toBe('2分钟前');
    expect(card.get('.reminder-card__title').text()).toBe('协作任务');
    expect(card.get('[aria-label="协作变更说明"]').text()).toBe('协作者提醒你不要忘记这个任务');
    expect(card.get('[aria-label="中优先级"]').text()).toBe('中');
    expect(card.get('.reminder-card__icon').classes()).toContain('lucide-bell-ring');
    expect(cardIds()).toEqual(['collaboration:nudge']);
  });

  it('a notice read in the main window disappears with the next snapshot, and the empty window hides', async () => {
    await mountView();
    await deliver('quorvel:notification-snapshot', [notification('a'), notification('b')]);
    await deliver('quorvel:notification-snapshot', [notification('a', { read_at: 1 }), notification('b')]);
    expect(cardIds()).toEqual(['collaboration:b']);
    expect(invoked('hide_reminder_window')).toEqual([]);
    await deliver('quorvel:notification-snapshot', [notification('a', { read_at: 1 }), notification('b', { read_at: 2 })]);
    expect(cardIds()).toEqual([]);
    expect(invoked('hide_reminder_window')).toHaveLength(1);
  });

  it('"知道了" asks the main window to mark it read and hides the window when it was the last', async () => {
    await mountView();
    await deliver('quorvel:notification-snapshot', [notification('a')]);
    await click('[data-action="acknowledge"]');
    expect(emitted('quorvel:notification-mark-read-request')).toEqual(['a']);
    expect(cardIds()).toEqual([]);
    expect(invoked('hide_reminder_window')).toHaveLength(1);
  });

  it('a notice read here stays gone when an older snapshot arrives after the click', async () => {
    await mountView();
    await deliver('quorvel:notification-snapshot', [notification('a'), notification('b')]);
    await click('[data-action="acknowledge"]', 'collaboration:a');
    await deliver('quorvel:notification-snapshot', [notification('a'), notification('b')]);
    expect(cardIds()).toEqual(['collaboration:b']);
  });

  it('"查看任务" marks it read and focuses the main window; the window hides only when no card is left', async () => {
    await mountView();
    await deliver('quorvel:reminder-set-payload', [reminder(1)]);
    await deliver('quorvel:notification-snapshot', [notification('a'), notification('b')]);
    await click('[data-action="view-task"]', 'collaboration:a');
    expect(emitted('quorvel:notification-mark-read-request')).toEqual(['a']);
    expect(cardIds()).toEqual(['task:todo-1:start:1700000000', 'collaboration:b']);
    expect(invoked('focus_main_window')).toHaveLength(1);
    expect(invoked('hide_reminder_window')).toEqual([]);
    expect(wrapper!.get('[role="status"]').text()).toBe('已定位任务：协作 a');

    await click('[data-action="close"]', 'task:todo-1:start:1700000000');
    await click('[data-action="view-task"]', 'collaboration:b');
    expect(cardIds()).toEqual([]);
    expect(invoked('hide_reminder_window')).toHaveLength(1);
  });
});
