// Release notes as a summary and a short list. The notes come unsigned from the manifest server,
// so they are only ever shown as text.

export interface UpdateNotesSummary {
  summary: string;
  items: string[];
}

export const LIST_SUMMARY = '本次更新包含以下内容。';
export const DEFAULT_UPDATE_NOTE = '修复已知问题并优化使用体验。';

// A line that only names the product and a version, such as "Quorvel v0.3.2".
const PRODUCT_VERSION_LINE = /^(?:quorvel|v?\d+(?:\.\d+){1,3}|\s)+$/i;
const LIST_MARKER = /^(?:[-*•]|\d+[.)、])\s*/;

export function summarizeNotes(text: string | null | undefined): UpdateNotesSummary {
  const lines = (text ?? '')
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '' && !PRODUCT_VERSION_LINE.test(line));
  const entries = lines
    .map((line) => ({ marked: LIST_MARKER.test(line), text: line.replace(LIST_MARKER, '').trim() }))
    .filter((entry) => entry.text !== '');
  const [first, ...rest] = entries;
  if (first === undefined) return { summary: DEFAULT_UPDATE_NOTE, items: [DEFAULT_UPDATE_NOTE] };
  if (first.marked) return { summary: LIST_SUMMARY, items: entries.map((entry) => entry.text) };
  return { summary: first.text, items: rest.length > 0 ? rest.map((entry) => entry.text) : [first.text] };
}
