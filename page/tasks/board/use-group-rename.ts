// Renaming a group in place, shared by the list's section headers and the kanban's columns.
import { nextTick, ref } from 'vue';

export interface GroupRenameHooks {
  /** Groups can be renamed only while the board is grouped by the user's own groups. */
  customGrouping: () => boolean;
  toast: (text: string) => void;
  rename: (change: { previousName: string; nextName: string }) => void;
}

export function useGroupRename(hooks: GroupRenameHooks) {
  const renamingGroup = ref<string | null>(null);
  const groupDraft = ref('');
  // Bound by the template's ref="groupInput"; only the header being renamed renders the input.
  const groupInput = ref<HTMLInputElement[]>([]);

  async function startGroupRename(name: string): Promise<void> {
    if (!hooks.customGrouping()) {
      hooks.toast('请先切回自定义分组再重命名分组');
      return;
    }
    renamingGroup.value = name;
    groupDraft.value = name;
    await nextTick();
    groupInput.value[0]?.focus();
    groupInput.value[0]?.select();
  }

  function commitGroupRename(): void {
    const previousName = renamingGroup.value;
    if (previousName === null) return;
    renamingGroup.value = null;
    const nextName = groupDraft.value.trim();
    if (nextName !== '' && nextName !== previousName) hooks.rename({ previousName, nextName });
  }

  function onGroupRenameKey(event: KeyboardEvent): void {
    if (event.key === 'Enter') commitGroupRename();
    else if (event.key === 'Escape') renamingGroup.value = null;
  }

  function onGroupNameKey(event: KeyboardEvent, name: string): void {
    if (event.key === 'Enter' || event.key === 'F2') {
      event.preventDefault();
      void startGroupRename(name);
    }
  }

  return { renamingGroup, groupDraft, groupInput, startGroupRename, commitGroupRename, onGroupRenameKey, onGroupNameKey };
}
