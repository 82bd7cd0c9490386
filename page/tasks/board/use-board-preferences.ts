// The board's per-view setup while it is open: the live settings of the current view, the
// records of every view (local and on the service), the "changed" mark and saving.
import { computed, reactive, ref } from 'vue';
import { freshCondition, type FilterCondition } from './board-filter';
import { DEFAULT_VISIBLE_FIELDS, type FieldKey } from './board-fields';
import type { GroupMode } from './board-grouping';
import {
  defaultPreference,
  liveSettingsOf,
  preferenceOf,
  preferencesFromSettings,
  readLocalPreferences,
  readStoredView,
  settingsFilters,
  settingsToSave,
  viewIdOf,
  writeLocalPreferences,
  writeStoredView,
  type BoardSettings,
  type BoardViewId,
  type LiveSettings,
  type PreferenceMap,
} from './board-preferences';
import { MANUAL_SORT, type BoardSort } from './board-sort';
import type { StatusCard } from './row-pipeline';

export const SAVE_PREFERENCES_FAILED_TEXT = '偏好保存失败';
export const PREFERENCES_SAVED_TEXT = '偏好已保存';

export interface PreferenceRemote {
  loadTaskBoardSettingsRemote: () => Promise<BoardSettings | null>;
  saveTaskBoardSettingsRemote: (settings: BoardSettings) => Promise<BoardSettings | null>;
}

export type SaveOutcome = 'saved' | 'failed' | 'busy';

const isSettingsObject = (value: unknown): value is BoardSettings =>
  value !== null && typeof value === 'object' && !Array.isArray(value) && Object.keys(value).length > 0;

export function useBoardPreferences(userId: () => string | null, remote: PreferenceRemote) {
  const storedView = readStoredView(userId());
  const view = ref<BoardViewId>(storedView ?? 'list');
  const viewChosen = ref(storedView !== null);
  const map = ref<PreferenceMap>(readLocalPreferences(userId()));
  const live = reactive<LiveSettings>(liveSettingsOf(defaultPreference()));
  const editingFilter = ref<FilterCondition>(freshCondition('start'));
  const changed = ref(false);
  const saving = ref(false);
  let applyingRemote = false;
  // The last settings object the service sent: saving writes its `filters` back, so a save
  // before it arrived would wipe the keys the service keeps there.
  let lastSettings: BoardSettings | null = null;
  let settingsLoad: Promise<BoardSettings | null> | null = null;

  function apply(record = map.value[view.value] ?? defaultPreference()): void {
    const settings = liveSettingsOf(record);
    live.sort = settings.sort;
    live.groupBy = settings.groupBy;
    live.visibleFields = settings.visibleFields;
    live.filter = settings.filter;
    live.statusFilter = settings.statusFilter;
    editingFilter.value = settings.filter ? { ...settings.filter } : freshCondition('start');
  }

  function markChanged(): void {
    if (!applyingRemote) changed.value = true;
  }

  function setSort(sort: BoardSort): void {
    live.sort = { ...sort };
    markChanged();
  }
  function setGroupBy(mode: GroupMode): void {
    live.groupBy = mode;
    markChanged();
  }
  function setStatusFilter(card: StatusCard): void {
    live.statusFilter = card;
    markChanged();
  }
  function setFilter(condition: FilterCondition | null): void {
    live.filter = condition ? { ...condition } : null;
    markChanged();
  }
  function setVisibleFields(fields: readonly FieldKey[]): void {
    live.visibleFields = [...fields];
    markChanged();
  }
  function resetVisibleFields(): void {
    setVisibleFields(DEFAULT_VISIBLE_FIELDS);
  }
  /** A task drag puts the view back on the store's own order. */
  function switchToManualSort(): void {
    live.sort = { ...MANUAL_SORT };
    markChanged();
  }

  /** Switches the tab: the view left loses its unsaved changes. */
  function switchView(next: BoardViewId): boolean {
    if (next === view.value) return false;
    changed.value = false;
    view.value = next;
    viewChosen.value = true;
    writeStoredView(userId(), next);
    apply();
    return true;
  }

  function receiveSettings(settings: BoardSettings | null): void {
    if (!isSettingsObject(settings)) return;
    lastSettings = settings;
    applyingRemote = true;
    try {
      map.value = { ...map.value, ...preferencesFromSettings(settings) };
      if (!viewChosen.value) view.value = viewIdOf(settings.view) ?? view.value;
      writeStoredView(userId(), view.value);
      // Changes the user made while the settings were on their way stay (and stay marked).
      if (!changed.value) apply();
      writeLocalPreferences(userId(), map.value);
    } finally {
      applyingRemote = false;
    }
  }

  /** Starts the settings load; the board applies the answer when it comes. */
  function loadRemote(): Promise<BoardSettings | null> {
    const load = remote.loadTaskBoardSettingsRemote().then(
      (settings) => {
        if (settingsLoad === load) settingsLoad = null;
        receiveSettings(settings);
        return settings;
      },
      () => {
        if (settingsLoad === load) settingsLoad = null;
        return null;
      },
    );
    settingsLoad = load;
    return load;
  }

  /** The settings a save can build on: the running load's, or one more load when none came. */
  async function settingsForSave(): Promise<BoardSettings | null> {
    if (settingsLoad) await settingsLoad;
    if (lastSettings === null) await loadRemote();
    return lastSettings;
  }

  async function save(): Promise<SaveOutcome> {
    if (saving.value) return 'busy';
    saving.value = true;
    try {
      const base = await settingsForSave();
      if (base === null) return 'failed';
      const records: PreferenceMap = { ...map.value, [view.value]: preferenceOf(live) };
      const answer = await remote.saveTaskBoardSettingsRemote(settingsToSave(view.value, records, settingsFilters(base)));
      if (!isSettingsObject(answer)) return 'failed';
      lastSettings = answer;
      map.value = { ...records, ...preferencesFromSettings(answer) };
      writeLocalPreferences(userId(), map.value);
      changed.value = false;
      return 'saved';
    } finally {
      saving.value = false;
    }
  }

  apply();

  return {
    view,
    live,
    editingFilter,
    changed: computed(() => changed.value),
    saving: computed(() => saving.value),
    setSort,
    setGroupBy,
    setStatusFilter,
    setFilter,
    setVisibleFields,
    resetVisibleFields,
    switchToManualSort,
    switchView,
    loadRemote,
    save,
  };
}

export type BoardPreferences = ReturnType<typeof useBoardPreferences>;
