// What the date-and-time picker reports for a chosen day: the moment (without a time, 00:00 for a
// start and 23:59 for an end), or a refusal when it would put the start after the end.
import { readPickerValue, secondsAt, type CalendarDate } from './picker-value';

export const REVERSED_RANGE_TEXT = '开始时间不能大于结束时间';

export interface PickerTarget {
  id: string;
  /** Seconds, a phrase such as "明天 18:00", or "YYYY-MM-DD" when date only. */
  value: unknown;
  kind: '开始' | '结束';
  dateOnly: boolean;
  peerValue?: unknown;
  peerKind?: '开始' | '结束';
}

export type PickerOutcome = { kind: 'pick'; seconds: number } | { kind: 'refuse'; text: string };

/** The moment a peer value stands for, read the way the picker reads it. */
function peerSeconds(target: PickerTarget, now: Date): number | null {
  if (target.peerValue === undefined || target.peerValue === null || target.peerValue === '') return null;
  if (typeof target.peerValue === 'number') return target.peerValue > 0 ? target.peerValue : null;
  const read = readPickerValue(target.peerValue, false, now);
  const endOfDay = target.peerKind === '结束';
  return read.hasTime ? secondsAt(read.date, read.hour, read.minute) : secondsAt(read.date, endOfDay ? 23 : 0, endOfDay ? 59 : 0);
}

export function pickerResult(
  target: PickerTarget,
  date: CalendarDate,
  time: { hour: number; minute: number } | null,
  now: Date = new Date(),
): PickerOutcome {
  const seconds = time
    ? secondsAt(date, time.hour, time.minute)
    : target.kind === '结束'
      ? secondsAt(date, 23, 59)
      : secondsAt(date, 0, 0);
  const peer = peerSeconds(target, now);
  if (peer !== null) {
    if ((target.kind === '开始' && seconds > peer) || (target.kind === '结束' && seconds < peer)) {
      return { kind: 'refuse', text: REVERSED_RANGE_TEXT };
    }
  }
  return { kind: 'pick', seconds };
}
