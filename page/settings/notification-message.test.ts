import { describe, expect, it } from 'vitest';
import { searchNotificationMessage } from './notification-message';

const record = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  kind: 'todo_participant_added',
  title: '你被加入了任务',
  content: '小王将你加入任务「周报」',
  payload: { todo_id: 't1' },
  created_at: 1700000000,
  read_at: null,
  ...extra,
});
const envelope = (eventId: string, type = 'todo.updated', data: unknown = { todo_id: 't1' }) => ({
  type,
  event_id: eventId,
  created_at: 1700000000,
  data,
});

const found = (message: unknown) => {
  const { records, envelopes } = searchNotificationMessage(typeof message === 'string' ? message : JSON.stringify(message));
  return { records: records.map((item) => item.id), envelopes: envelopes.map((item) => item.event_id) };
};

describe('searching a socket message', () => {
  it.each([
    ['a record at the top', record('n1'), ['n1'], []],
    ['an envelope at the top', envelope('e1'), [], ['e1']],
    ['a list of both', [record('n1'), envelope('e1'), record('n2')], ['n1', 'n2'], ['e1']],
    ['records wrapped in data, notification, payload and message', { data: record('n1'), notification: record('n2'), payload: { message: record('n3') } }, ['n1', 'n2', 'n3'], []],
    ['envelopes wrapped in data, event, payload and message', { event: envelope('e1'), message: [envelope('e2')] }, [], ['e1', 'e2']],
    ['a record inside an envelope is not listed', envelope('e1', 'todo.updated', record('n1')), [], ['e1']],
    ['duplicates count once', [record('n1'), { data: record('n1') }, envelope('e1'), envelope('e1')], ['n1'], ['e1']],
    ['a record without a numeric created_at', record('n1', { created_at: '1700000000' }), [], []],
    ['a record without content', record('n1', { content: undefined }), [], []],
    ['an envelope without data', { type: 'todo.updated', event_id: 'e1', created_at: 1 }, [], []],
    ['members other than the known ones are not searched', { items: [record('n1')] }, [], []],
    ['text that is not JSON', 'hello', [], []],
  ])('%s', (_name, message, records, envelopes) => {
    expect(found(message)).toEqual({ records, envelopes });
  });

  it('gives records the page shape: a payload object and a read time or null', () => {
    const { records } = searchNotificationMessage(JSON.stringify(record('n1', { payload: 'x', read_at: undefined })));
    expect(records).toEqual([{ ...record('n1'), payload: {}, read_at: null }]);
  });
});
