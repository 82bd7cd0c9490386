import { beforeEach, describe, expect, it } from 'vitest';
import { FEEDBACK_RECORDS_KEY } from '../foundation/storage-keys';
import { resendPendingFeedback, submitFeedbackRecord } from './feedback-outbox';
import { newFeedbackRecord, type FeedbackRecord } from './feedback-records';

const record = (content: string, at: number) => newFeedbackRecord({ type: 'bug', content, contact: '', imageCount: 0 }, 'u1', at);
const storedRecords = () => JSON.parse(localStorage.getItem(FEEDBACK_RECORDS_KEY) ?? '[]') as FeedbackRecord[];

describe('the feedback outbox', () => {
  beforeEach(() => localStorage.clear());

  it('a record the service took is marked delivered; one it did not take waits', async () => {
    expect(await submitFeedbackRecord(record('慢', 1), async () => ({ id: 'x' }))).toBe(true);
    expect(await submitFeedbackRecord(record('卡', 2), async () => Promise.reject(new Error('offline')))).toBe(false);
    expect(storedRecords().map((entry) => [entry.content, entry.delivered])).toEqual([
      ['卡', false],
      ['慢', true],
    ]);
  });

  it('waiting records of the user are sent again, oldest first, and stop at the first failure', async () => {
    const fail = async () => Promise.reject(new Error('offline'));
    await submitFeedbackRecord(record('一', 1), fail);
    await submitFeedbackRecord(record('二', 2), fail);
    await submitFeedbackRecord({ ...record('别人的', 3), userId: 'u2' }, fail);
    const sent: string[] = [];
    expect(await resendPendingFeedback('u1', async (entry) => sent.push(entry.content))).toBe(2);
    expect(sent).toEqual(['一', '二']);
    expect(storedRecords().filter((entry) => entry.delivered).map((entry) => entry.content)).toEqual(['二', '一']);
    expect(await resendPendingFeedback(null, async () => undefined)).toBe(0);
  });
});
