import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter } from 'vue-router';

vi.mock('./todo-api', () => ({ listTodayTodos: vi.fn(() => new Promise(() => {})) }));
vi.mock('../assistant/memo-api', () => ({ listMemos: vi.fn(() => new Promise(() => {})) }));
vi.mock('../assistant/today-next-step', () => ({ generateTodayNextStep: vi.fn(() => new Promise(() => {})) }));
vi.mock('../foundation/analytics/analytics-events', () => ({
  reportPageView: vi.fn(),
  reportPageLoadFailed: vi.fn(),
  reportTaskCompleted: vi.fn(),
  reportTaskFieldModified: vi.fn(),
  reportMemoCreated: vi.fn(),
}));

import TodayView from './TodayView.vue';

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ['Date'] });
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe("the today view's header", () => {
  it.each([
    // 02:00 UTC is 10:00 in UTC+8, where the view counts its days.
    ['2026-10-01T02:00:00Z', '10月1日 · 星期四 · 八月廿一'],
    ['2026-02-16T17:00:00Z', '2月17日 · 星期二 · 正月初一'],
  ])('at %s reads %s', async (now, text) => {
    vi.setSystemTime(new Date(now));
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/', component: { render: () => null } }] });
    const wrapper = mount(TodayView, { props: { embedded: true }, global: { plugins: [router] } });
    await flushPromises();
    await vi.waitFor(() => expect(wrapper.find('[data-date-header]').text().replace(/\s+/g, ' ')).toBe(text), { timeout: 5000 });
    wrapper.unmount();
  });

  it('leaves the lunar date out of the first frame and adds it once that frame is painted', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    vi.setSystemTime(new Date('2026-10-01T02:00:00Z'));
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/', component: { render: () => null } }] });
    const wrapper = mount(TodayView, { props: { embedded: true }, global: { plugins: [router] } });
    // Short of a frame: what the mount queued runs, the frame does not come.
    await vi.advanceTimersByTimeAsync(5);
    const header = () => wrapper.find('[data-date-header]').text().replace(/\s+/g, ' ');
    expect(header()).toBe('10月1日 · 星期四');
    // The frame comes; waiting advances the faked timers too.
    await vi.waitFor(() => expect(header()).toBe('10月1日 · 星期四 · 八月廿一'), { timeout: 5000 });
    wrapper.unmount();
  });
});

