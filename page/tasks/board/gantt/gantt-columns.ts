// The gantt's left table: a narrow name column (wide when no field shows) and the fields at their
// gantt widths; the left part is never narrower than 340 px.
import { boardField, type FieldKey } from '../board-fields';
import type { ColumnKey, ColumnLayout, ColumnLimits } from '../use-column-widths';

export const GANTT_NAME_WIDTH = 142;
export const GANTT_BARE_NAME_WIDTH = 282;
export const GANTT_NAME_MIN = 100;
export const GANTT_NAME_MAX = 420;
/** The narrowest a gantt field may be dragged; its widest is the list's. */
export const GANTT_FIELD_MIN = 40;
export const GANTT_COLUMN_GAP_PX = 8;
export const GANTT_LEFT_EXTRA_PX = 58;
export const GANTT_LEFT_MIN_PX = 340;

export function ganttColumnLimits(key: ColumnKey, visibleFields: readonly FieldKey[]): ColumnLimits {
  if (key === 'name') {
    return { width: visibleFields.length === 0 ? GANTT_BARE_NAME_WIDTH : GANTT_NAME_WIDTH, minWidth: GANTT_NAME_MIN, maxWidth: GANTT_NAME_MAX };
  }
  const field = boardField(key);
  if (!field) return { width: 80, minWidth: GANTT_FIELD_MIN, maxWidth: 300 };
  return { width: field.ganttWidth, minWidth: Math.min(GANTT_FIELD_MIN, field.ganttWidth), maxWidth: field.maxWidth };
}

export function ganttColumnLayout(visibleFields: () => readonly FieldKey[]): ColumnLayout {
  return {
    limits: (key) => ganttColumnLimits(key, visibleFields()),
    gap: GANTT_COLUMN_GAP_PX,
    extra: GANTT_LEFT_EXTRA_PX,
    minimum: GANTT_LEFT_MIN_PX,
  };
}

export const ganttHeader = (key: ColumnKey) => (key === 'name' ? '任务名称' : (boardField(key)?.ganttLabel ?? '字段'));
