// The date and time facts written into the instructions of the agents that must place times:
// the model has no clock of its own.

export interface TimeFacts {
  /** e.g. "2027/03/10周三 14:05:09" (zh-CN, 24-hour clock). */
  currentTime: string;
  /** e.g. "2027/03/10周三". */
  today: string;
  /** e.g. "星期三". */
  weekday: string;
  year: string;
  /** "周一=2027-03-08，周二=2027-03-09，…，周日=2027-03-14": the Monday-to-Sunday week of today. */
  weekTable: string;
}

const WEEKDAY_SHORT_NAMES = ['周一', '周二', '周三', '周四', '周五', '周六', '周日'];
const pad = (value: number) => String(value).padStart(2, '0');

export function isoDate(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function weekTable(now: Date): string {
  const mondayOffset = (now.getDay() + 6) % 7;
  return WEEKDAY_SHORT_NAMES.map((name, index) => {
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - mondayOffset + index);
    return `${name}=${isoDate(day)}`;
  }).join('，');
}

export function timeFacts(now: Date): TimeFacts {
  const date: Intl.DateTimeFormatOptions = { year: 'numeric', month: '2-digit', day: '2-digit', weekday: 'short' };
  return {
    currentTime: now.toLocaleString('zh-CN', {
      ...date,
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
      hour12: false,
    }),
    today: now.toLocaleDateString('zh-CN', date),
    weekday: now.toLocaleDateString('zh-CN', { weekday: 'long' }),
    year: String(now.getFullYear()),
    weekTable: weekTable(now),
  };
}

/** The timing examples the todo executor must follow, on one line separated by blanks. */
export const TIMING_EXAMPLES = [
  '“早上九点半开会”：title="开会"，startAt="今天 09:30"，dueAt="今天 10:30"，并说明结束时间未定，按默认 1 小时估算。',
  '“今晚10点健身”：title="健身"，startAt="今天 22:00"，dueAt="今天 23:00"，并说明结束时间未定，按默认 1 小时估算。',
  '“明天22:30处理材料”：title="处理材料"，startAt="明天 22:30"，dueAt="明天 23:30"，并说明结束时间未定，按任务难度估算。',
  '“周六下午三点开会”：title="开会"，startAt="周六 15:00"，dueAt="周六 16:00"，并说明结束时间未定，按默认 1 小时估算。',
  '“周六晚上六点打游戏”：title="打游戏"，startAt="周六 18:00"，dueAt="周六 20:00"，并说明结束时间未定，按默认 2 小时估算。',
  '“今晚10点前提交”：title="提交"，startAt="今天 09:00"，dueAt="今天 22:00"。',
].join(' ');
