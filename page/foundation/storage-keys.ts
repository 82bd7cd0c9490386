// Every local-storage key of the page. All windows share one origin, so these names are the
// contract between windows and between releases: never rename one.

export const AUTH_TOKEN_KEY = 'quorvel-tandel.auth.token';
export const AUTH_SESSION_KEY = 'quorvel-tandel.auth';
export const DEVICE_ID_KEY = 'quorvel_device_id';

export const TODO_CACHE_KEY_PREFIX = 'quorvel-tandel.todo-cache.v2';
export const LEGACY_TODO_CACHE_KEY = 'quorvel-tandel.todo-cache';
export const WORKSPACE_SNAPSHOT_KEY_PREFIX = 'quorvel-tandel.workspace.remote-v3';
export const LEGACY_WORKSPACE_SNAPSHOT_KEY = 'quorvel-tandel.workspace.remote-v2';
export const MEMO_CACHE_KEY_PREFIX = 'quorvel.memos.cache.v2';
export const MEMO_CACHE_EVENT_KEY_PREFIX = 'quorvel.memos.cache-event.v2';

export const TODAY_VIEW_SNAPSHOT_KEY = 'quorvel-tandrel.todayMemo.vue.v1';
export const TODAY_NEXT_STEP_CACHE_KEY = 'quorvel.today.nextStep.cache.v1';
export const DOTODO_REQUEST_KEY = 'quorvel.dotodo.request.v1';
export const MEMO_CREATE_TASKS_REQUEST_KEY = 'quorvel.memo.createTasksRequest.v1';
export const UPDATE_LOG_MARKER_KEY = 'quorvel.update-log.marker.v1';
export const ANALYTICS_SESSION_STATE_KEY = 'quorvel.analytics.session-state.v1';
export const SETTINGS_PROFILE_KEY = 'quorvel.settings.profile.vue.v1';
export const HOME_SETTINGS_KEY = 'quorvel.home.settings.v1';
export const LOCAL_SETTINGS_KEY_PREFIX = 'quorvel.settings.local.v1';
export const FEEDBACK_RECORDS_KEY = 'quorvel.feedback.records';
export const TASK_BOARD_VIEW_KEY = 'quorvel:task-board-view';
export const TASK_BOARD_PREFERENCES_KEY_PREFIX = 'quorvel:task-board-preferences:v1';
export const FRIENDS_SNAPSHOT_KEY = 'quorvel-tandel.friends';

export const ANONYMOUS_USER_SUFFIX = 'anonymous';

/** The user id as per-user keys use it: trimmed; null when there is none. */
export function normalizeUserId(userId: string | null | undefined): string | null {
  const trimmed = typeof userId === 'string' ? userId.trim() : '';
  return trimmed === '' ? null : trimmed;
}

function encodedUser(userId: string | null | undefined): string | null {
  const id = normalizeUserId(userId);
  return id === null ? null : encodeURIComponent(id);
}

// Keys that exist only for a signed-in user: null means "neither read nor write".

export function todoCacheKey(userId: string | null | undefined): string | null {
  const user = encodedUser(userId);
  return user === null ? null : `${TODO_CACHE_KEY_PREFIX}.${user}`;
}

export function workspaceSnapshotKey(userId: string | null | undefined): string | null {
  const user = encodedUser(userId);
  return user === null ? null : `${WORKSPACE_SNAPSHOT_KEY_PREFIX}.${user}`;
}

export function localSettingsKey(userId: string | null | undefined): string | null {
  const user = encodedUser(userId);
  return user === null ? null : `${LOCAL_SETTINGS_KEY_PREFIX}:${user}`;
}

// The task board preferences carry the trimmed id as it is, not percent-encoded.
export function taskBoardPreferencesKey(userId: string | null | undefined): string | null {
  const user = normalizeUserId(userId);
  return user === null ? null : `${TASK_BOARD_PREFERENCES_KEY_PREFIX}:${user}`;
}

// Keys that fall back to the anonymous bucket.

export function memoCacheKey(userId: string | null | undefined): string {
  return `${MEMO_CACHE_KEY_PREFIX}.${encodedUser(userId) ?? ANONYMOUS_USER_SUFFIX}`;
}

export function memoCacheEventKey(userId: string | null | undefined): string {
  return `${MEMO_CACHE_EVENT_KEY_PREFIX}.${encodedUser(userId) ?? ANONYMOUS_USER_SUFFIX}`;
}
