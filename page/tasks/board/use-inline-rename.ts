// Renaming a title in place: Enter or leaving the box saves a changed, non-blank text; Escape
// cancels. Shared by the list rows, kanban cards and subtask rows.
import { nextTick, ref } from 'vue';

export function useInlineRename(current: () => string, save: (text: string) => void, options: { selectAll: boolean }) {
  const renaming = ref(false);
  const draft = ref('');
  // Bound by the template's ref="input".
  const input = ref<HTMLInputElement | null>(null);

  async function startRename(): Promise<void> {
    draft.value = current();
    renaming.value = true;
    await nextTick();
    input.value?.focus();
    if (options.selectAll) input.value?.select();
  }

  function commitRename(): void {
    if (!renaming.value) return;
    renaming.value = false;
    const text = draft.value.trim();
    if (text !== '' && text !== current()) save(text);
  }

  function onRenameKey(event: KeyboardEvent): void {
    if (event.key === 'Enter') commitRename();
    else if (event.key === 'Escape') renaming.value = false;
  }

  return { renaming, draft, input, startRename, commitRename, onRenameKey };
}
