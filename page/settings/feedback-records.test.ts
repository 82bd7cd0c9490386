import { describe, expect, it } from 'vitest';
import {
  addFeedbackRecord,
  feedbackDraftProblem,
  feedbackImageProblem,
  newFeedbackRecord,
  readFeedbackRecords,
} from './feedback-records';

const draft = (over: Partial<Parameters<typeof feedbackDraftProblem>[0]> = {}) => ({
  type: 'suggestion' as const,
  content: '',
  contact: '',
  imageCount: 0,
  ...over,
});

describe('feedback', () => {
  it.each([
    ['nothing at all is refused', draft(), '请填写反馈内容或上传图片'],
    ['blank text alone is refused', draft({ content: '   ' }), '请填写反馈内容或上传图片'],
    ['an image alone is accepted', draft({ imageCount: 1 }), null],
    ['text alone is accepted', draft({ content: '好用' }), null],
  ])('%s', (_name, input, expected) => {
    expect(feedbackDraftProblem(input)).toBe(expected);
  });

  it.each([
    ['a seventh image', { type: 'image/png', size: 10 }, 6, '最多上传 6 张图片'],
    ['a GIF', { type: 'image/gif', size: 10 }, 0, '仅支持 PNG、JPG、WebP 图片'],
    ['over 5 MB', { type: 'image/webp', size: 5 * 1024 * 1024 + 1 }, 0, '单张图片不能超过 5.0MB'],
    ['a JPEG of exactly 5 MB', { type: 'image/jpeg', size: 5 * 1024 * 1024 }, 5, null],
  ])('image: %s', (_name, file, held, expected) => {
    expect(feedbackImageProblem(file, held)).toBe(expected);
  });

  it('the 21st record pushes the oldest out', () => {
    let records = readFeedbackRecords([]);
    for (let index = 1; index <= 21; index += 1) {
      records = addFeedbackRecord(records, newFeedbackRecord(draft({ content: `第${index}条` }), 'u1', 1_700_000_000_000 + index));
    }
    expect(records).toHaveLength(20);
    expect(records[0]?.content).toBe('第21条');
    expect(records.at(-1)?.content).toBe('第2条');
  });

  it('a new record is undelivered and names its user; unreadable stored entries are skipped', () => {
    const record = newFeedbackRecord(draft({ content: ' 慢 ', contact: 'x'.repeat(90) }), 'u1', 1_700_000_000_000);
    expect(record).toMatchObject({ id: 'feedback_1700000000000', content: '慢', userId: 'u1', delivered: false });
    expect(record.contact).toHaveLength(80);
    expect(readFeedbackRecords([record, { junk: true }, 'x'])).toEqual([record]);
  });
});
