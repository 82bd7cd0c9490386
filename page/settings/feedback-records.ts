// Feedback the user submits from the about section: the form's limits and the records kept on
// the device, which also wait there until the service has taken them.

export type FeedbackType = 'suggestion' | 'bug' | 'complaint';

export const FEEDBACK_TYPES: ReadonlyArray<{ value: FeedbackType; label: string }> = [
  { value: 'suggestion', label: '功能建议' },
  { value: 'bug', label: '问题反馈' },
  { value: 'complaint', label: '投诉' },
];
export const FEEDBACK_CONTENT_MAX = 500;
export const FEEDBACK_CONTACT_MAX = 80;
export const FEEDBACK_IMAGE_MAX_COUNT = 6;
export const FEEDBACK_IMAGE_MAX_BYTES = 5 * 1024 * 1024;
export const FEEDBACK_IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/webp'];
export const FEEDBACK_RECORDS_KEPT = 20;

export interface FeedbackRecord {
  id: string;
  type: FeedbackType;
  content: string;
  contact: string;
  imageCount: number;
  userId: string;
  createdAt: string;
  /** False until the service has acknowledged it; such records are sent again at start. */
  delivered: boolean;
}

export interface FeedbackDraft {
  type: FeedbackType;
  content: string;
  contact: string;
  imageCount: number;
}

/** Why a draft cannot be sent, or null: content or at least one image is needed. */
export function feedbackDraftProblem(draft: FeedbackDraft): string | null {
  return draft.content.trim() === '' && draft.imageCount === 0 ? '请填写反馈内容或上传图片' : null;
}

/** Why an image cannot be added to a draft holding `held` images, or null. */
export function feedbackImageProblem(file: { type: string; size: number }, held: number): string | null {
  if (held >= FEEDBACK_IMAGE_MAX_COUNT) return `最多上传 ${FEEDBACK_IMAGE_MAX_COUNT} 张图片`;
  if (!FEEDBACK_IMAGE_TYPES.includes(file.type)) return '仅支持 PNG、JPG、WebP 图片';
  if (file.size > FEEDBACK_IMAGE_MAX_BYTES) return `单张图片不能超过 ${(FEEDBACK_IMAGE_MAX_BYTES / 1048576).toFixed(1)}MB`;
  return null;
}

export function newFeedbackRecord(draft: FeedbackDraft, userId: string, now: number): FeedbackRecord {
  return {
    id: `feedback_${now}`,
    type: draft.type,
    content: draft.content.trim().slice(0, FEEDBACK_CONTENT_MAX),
    contact: draft.contact.trim().slice(0, FEEDBACK_CONTACT_MAX),
    imageCount: draft.imageCount,
    userId,
    createdAt: new Date(now).toISOString(),
    delivered: false,
  };
}

function isFeedbackRecord(value: unknown): value is FeedbackRecord {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Record<string, unknown>;
  return typeof record.id === 'string' && typeof record.content === 'string' && typeof record.createdAt === 'string';
}

/** The stored list, readable records only; old records without the delivery flag count as delivered. */
export function readFeedbackRecords(value: unknown): FeedbackRecord[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isFeedbackRecord).map((record) => ({ ...record, delivered: record.delivered !== false }));
}

/** The list with `record` first and at most the 20 newest kept. */
export function addFeedbackRecord(records: readonly FeedbackRecord[], record: FeedbackRecord): FeedbackRecord[] {
  return [record, ...records.filter((existing) => existing.id !== record.id)].slice(0, FEEDBACK_RECORDS_KEPT);
}

export function markDelivered(records: readonly FeedbackRecord[], id: string): FeedbackRecord[] {
  return records.map((record) => (record.id === id ? { ...record, delivered: true } : record));
}
