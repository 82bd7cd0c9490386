// Feedback kept on the device until the service has it: submitted records are sent at once, and
// those a failed send left behind are sent again when the app starts or the settings open.
import { readJson, writeJson } from '../foundation/storage';
import { FEEDBACK_RECORDS_KEY } from '../foundation/storage-keys';
import { addFeedbackRecord, markDelivered, readFeedbackRecords, type FeedbackRecord } from './feedback-records';
import { sendFeedback } from './settings-api';

export type FeedbackSender = (record: FeedbackRecord) => Promise<unknown>;

function stored(): FeedbackRecord[] {
  return readFeedbackRecords(readJson<unknown>(FEEDBACK_RECORDS_KEY, []));
}

async function deliver(record: FeedbackRecord, send: FeedbackSender): Promise<boolean> {
  try {
    await send(record);
  } catch {
    return false;
  }
  writeJson(FEEDBACK_RECORDS_KEY, markDelivered(stored(), record.id));
  return true;
}

/** Keeps the record and sends it; answers whether the service took it. */
export async function submitFeedbackRecord(record: FeedbackRecord, send: FeedbackSender = sendFeedback): Promise<boolean> {
  writeJson(FEEDBACK_RECORDS_KEY, addFeedbackRecord(stored(), record));
  return deliver(record, send);
}

let resending: Promise<number> | null = null;

/** Sends every waiting record of `userId`, oldest first; answers how many the service took. */
export function resendPendingFeedback(userId: string | null, send: FeedbackSender = sendFeedback): Promise<number> {
  if (!userId) return Promise.resolve(0);
  resending ??= (async () => {
    let delivered = 0;
    const waiting = stored().filter((record) => !record.delivered && record.userId === userId).reverse();
    for (const record of waiting) {
      if (!(await deliver(record, send))) break;
      delivered += 1;
    }
    return delivered;
  })().finally(() => {
    resending = null;
  });
  return resending;
}
