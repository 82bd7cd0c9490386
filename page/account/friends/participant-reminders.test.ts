import { describe, expect, it, vi } from 'vitest';
import { NOT_SERVICE_DATA_TEXT, ParticipantReminders } from './participant-reminders';

const TODO = '55555555-5555-4555-8555-555555555555';
const MEMBER = { id: '22222222-2222-4222-8222-222222222222', name: '陈一鸣' };

function setup() {
  let now = 1_000_000;
  const toasts = { success: vi.fn(), info: vi.fn(), warning: vi.fn(), error: vi.fn() };
  const send = vi.fn(async () => undefined);
  const reminders = new ParticipantReminders({
    send,
    hasToken: () => true,
    now: () => now,
    toasts,
    errorText: (_error, fallback) => fallback,
  });
  return { reminders, send, toasts, advance: (ms: number) => (now += ms) };
}

describe('reminding participants', () => {
  it('two reminders within 30 minutes send one request; the second shows the cooling text', async () => {
    const { reminders, send, toasts, advance } = setup();
    await reminders.remind(TODO, MEMBER);
    advance(29 * 60 * 1000);
    await reminders.remind(TODO, MEMBER);
    expect(send).toHaveBeenCalledTimes(1);
    expect(toasts.info).toHaveBeenCalledWith('已提醒陈一鸣，30分钟后可再次提醒');
    advance(60 * 1000);
    await reminders.remind(TODO, MEMBER);
    expect(send).toHaveBeenCalledTimes(2);
    expect(reminders.forTask(TODO).reminders.get(MEMBER.id)?.count).toBe(2);
  });

  it('a second press while the first is on its way sends nothing', async () => {
    const { reminders, send } = setup();
    let finish: () => void = () => undefined;
    send.mockImplementationOnce(() => new Promise<undefined>((resolve) => (finish = () => resolve(undefined))));
    const first = reminders.remind(TODO, MEMBER);
    expect(reminders.forTask(TODO).sending.has(MEMBER.id)).toBe(true);
    await reminders.remind(TODO, MEMBER);
    finish();
    await first;
    expect(send).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a task the service does not know', 'local-1', MEMBER],
    ['a typed name', TODO, { id: 'participant:小李', name: '小李' }],
  ])('%s cannot be reminded', async (_name, todoId, member) => {
    const { reminders, send, toasts } = setup();
    await reminders.remind(todoId, member);
    expect(send).not.toHaveBeenCalled();
    expect(toasts.warning).toHaveBeenCalledWith(NOT_SERVICE_DATA_TEXT);
  });

  it('a failure keeps no reminder, so the next press sends again', async () => {
    const { reminders, send, toasts } = setup();
    send.mockRejectedValueOnce(new Error('x'));
    await reminders.remind(TODO, MEMBER);
    expect(toasts.error).toHaveBeenCalledWith('发送提醒失败');
    await reminders.remind(TODO, MEMBER);
    expect(send).toHaveBeenCalledTimes(2);
  });
});
