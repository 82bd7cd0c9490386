// The title's date picker: twelve months of a year (month mode), seven weeks around the shown one
// (week mode) or a Sunday-first month of days (day mode), with its size in each mode.
import { addDays, dayOf, dayTitle, mondayOf, serialOf, weekTitle, type CalendarMode } from './calendar-dates';

export const PICKER_SIZES: Record<CalendarMode, { width: number; height: number }> = {
  month: { width: 252, height: 320 },
  week: { width: 252, height: 360 },
  day: { width: 324, height: 360 },
};
export const PICKER_MARGIN_PX = 14;
export const PICKER_GAP_PX = 8;

export const PICKER_MONTH_LABELS = Array.from({ length: 12 }, (_, index) => `${index + 1}月`);
export const SUNDAY_FIRST_HEADERS = ['日', '一', '二', '三', '四', '五', '六'];

export interface PickerWeek {
  monday: Date;
  label: string;
  current: boolean;
}

/** From three weeks before the shown one to three after, labelled like the week title. */
export function pickerWeeks(anchor: Date): PickerWeek[] {
  const shown = mondayOf(anchor);
  return Array.from({ length: 7 }, (_, index) => {
    const monday = addDays(shown, (index - 3) * 7);
    return { monday, label: weekTitle(monday), current: index === 3 };
  });
}

export interface PickerDay {
  date: Date;
  label: string;
  inMonth: boolean;
  selected: boolean;
  today: boolean;
}

/** 42 days from the Sunday on or before the 1st of the picker's month. */
export function pickerDays(year: number, month: number, selected: Date, now: Date): PickerDay[] {
  const first = new Date(year, month, 1);
  const start = addDays(first, -first.getDay());
  return Array.from({ length: 42 }, (_, index) => {
    const date = addDays(start, index);
    return {
      date,
      label: String(date.getDate()),
      inMonth: date.getMonth() === month,
      selected: serialOf(date) === serialOf(selected),
      today: serialOf(date) === serialOf(now),
    };
  });
}

export const pickerMonthLabel = (year: number, month: number) => `${year}年 ${month + 1}月`;
export const pickedDayText = (day: Date) => `已选择${dayTitle(dayOf(day))}`;

/** Under the title, kept 14 px inside the calendar panel. */
export function placePicker(
  title: { left: number; bottom: number },
  panel: { width: number; height: number },
  mode: CalendarMode,
): { left: number; top: number; width: number; height: number } {
  const size = PICKER_SIZES[mode];
  const clamp = (value: number, room: number) => Math.max(PICKER_MARGIN_PX, Math.min(value, room - PICKER_MARGIN_PX));
  return {
    left: clamp(title.left, panel.width - size.width),
    top: clamp(title.bottom + PICKER_GAP_PX, panel.height - size.height),
    ...size,
  };
}
