// Resizable columns of the list: widths live while the view is shown, clamped to each column's
// range, and are forgotten for fields that get hidden.
import { computed, onScopeDispose, reactive, watch } from 'vue';
import { NAME_COLUMN, boardField, clampWidth, type FieldKey } from './board-fields';

export const KEY_STEP_PX = 8;
export const KEY_STEP_WIDE_PX = 24;
export const LIST_COLUMN_GAP_PX = 10;
export const LIST_ROW_EXTRA_PX = 50;

export type ColumnKey = FieldKey | 'name';

export interface ColumnLimits {
  width: number;
  minWidth: number;
  maxWidth: number;
}

/** How a table sizes its columns: the list's widths by default; the gantt brings its own. */
export interface ColumnLayout {
  limits(key: ColumnKey): ColumnLimits;
  gap: number;
  extra: number;
  minimum: number;
}

function listLimits(key: ColumnKey): ColumnLimits {
  if (key === 'name') return NAME_COLUMN;
  const field = boardField(key);
  return field ?? { width: 120, minWidth: 60, maxWidth: 400 };
}

const LIST_LAYOUT: ColumnLayout = { limits: listLimits, gap: LIST_COLUMN_GAP_PX, extra: LIST_ROW_EXTRA_PX, minimum: 0 };

/** The toast after a width change. */
export const widthChangedText = (key: ColumnKey) => `已调整「${boardField(key)?.label ?? (key === 'name' ? NAME_COLUMN.label : '字段')}」列宽`;

export function useColumnWidths(visibleFields: () => readonly FieldKey[], toast: (text: string) => void, layout: ColumnLayout = LIST_LAYOUT) {
  const limits = (key: ColumnKey) => layout.limits(key);
  const widths = reactive<Partial<Record<ColumnKey, number>>>({});
  let stopResize: (() => void) | null = null;

  const widthOf = (key: ColumnKey) => widths[key] ?? limits(key).width;
  const setWidth = (key: ColumnKey, width: number) => {
    const { minWidth, maxWidth } = limits(key);
    widths[key] = clampWidth(width, minWidth, maxWidth);
  };

  watch(visibleFields, (fields) => {
    for (const key of Object.keys(widths) as ColumnKey[]) if (key !== 'name' && !fields.includes(key)) delete widths[key];
  });

  const keys = computed<ColumnKey[]>(() => ['name', ...visibleFields()]);
  const template = computed(() => keys.value.map((key) => `${widthOf(key)}px`).join(' '));
  const rowWidth = computed(() =>
    Math.max(layout.minimum, keys.value.reduce((sum, key) => sum + widthOf(key), 0) + layout.gap * (keys.value.length - 1) + layout.extra),
  );

  /** Dragging a separator: the width at the press plus the horizontal movement. */
  function startResize(event: PointerEvent, key: ColumnKey): void {
    if (event.button !== 0) return;
    event.preventDefault();
    stopResize?.();
    const handle = event.currentTarget as HTMLElement | null;
    handle?.setPointerCapture?.(event.pointerId);
    const startX = event.clientX;
    const startWidth = widthOf(key);
    const onMove = (move: PointerEvent) => setWidth(key, startWidth + move.clientX - startX);
    const onUp = () => {
      stop();
      toast(widthChangedText(key));
    };
    const stop = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', stop);
      stopResize = null;
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', stop);
    stopResize = stop;
  }

  function keyResize(event: KeyboardEvent, key: ColumnKey): void {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    const step = (event.shiftKey ? KEY_STEP_WIDE_PX : KEY_STEP_PX) * (event.key === 'ArrowLeft' ? -1 : 1);
    setWidth(key, widthOf(key) + step);
    toast(widthChangedText(key));
  }

  onScopeDispose(() => stopResize?.());
  return { keys, widthOf, template, rowWidth, startResize, keyResize };
}
