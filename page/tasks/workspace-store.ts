// The main window's workspace store: board tasks and groups (the chat keeps its part here too),
// saved per user at the end of every turn that changed it.
import { defineStore } from 'pinia';
import { toRaw } from 'vue';
import { restoredMessages, type ChatAttachment, type ChatMessage } from '../assistant/chat-records';
import { readJson, writeJson } from '../foundation/storage';
import { workspaceSnapshotKey } from '../foundation/storage-keys';
import { listenForStateChanges } from './state-change-listener';
import type { TaskGroup, TaskRecord } from './task-record';
import { currentSessionUserId } from './todo-cache';

/** A draft card: a task the assistant proposes, possibly changing a board task. */
export interface DraftTask extends TaskRecord {
  pendingAction?: 'create' | 'update' | 'delete';
  remoteTaskId?: string | null;
  originalTask?: TaskRecord | null;
}

export interface WorkspaceState {
  tasks: TaskRecord[];
  taskGroups: TaskGroup[];
  taskBoardRemoteLoading: boolean;
  taskBoardRemoteError: string;
  pendingTasks: DraftTask[];
  messages: ChatMessage[];
  promptText: string;
  loading: boolean;
  drawerCollapsed: boolean;
  recording: boolean;
  attachments: ChatAttachment[];
  taskCardsUpdating: boolean;
  taskCardsUpdateMode: 'sync';
  taskCardsUpdatedNonce: number;
  traceSessionId: string;
  traceLastAttemptIdsBySession: Record<string, string>;
}

export function initialWorkspaceState(): WorkspaceState {
  return {
    tasks: [],
    taskGroups: [],
    taskBoardRemoteLoading: false,
    taskBoardRemoteError: '',
    pendingTasks: [],
    messages: [],
    promptText: '',
    loading: false,
    drawerCollapsed: true,
    recording: false,
    attachments: [],
    taskCardsUpdating: false,
    taskCardsUpdateMode: 'sync',
    taskCardsUpdatedNonce: 0,
    traceSessionId: '',
    traceLastAttemptIdsBySession: {},
  };
}

// Run-time flags that would be wrong after a restart.
const UNSAVED_FIELDS = ['taskBoardRemoteLoading', 'taskBoardRemoteError', 'loading', 'recording'] as const;

/** The state to save: the store's plain objects without the run-time flags, not copied. */
export function workspaceSnapshot(state: WorkspaceState): Partial<WorkspaceState> {
  // Read through the plain objects: walking a thousand tasks through the store's reactive
  // proxies takes several times longer.
  const snapshot: Partial<WorkspaceState> = { ...toRaw(state) };
  for (const field of UNSAVED_FIELDS) delete snapshot[field];
  return snapshot;
}

/** The user's saved state (without the run-time flags), or nothing without a user. */
export function readWorkspaceSnapshot(userId: string | null): Partial<WorkspaceState> {
  const key = workspaceSnapshotKey(userId);
  if (key === null) return {};
  const saved = readJson<unknown>(key, null);
  if (saved === null || typeof saved !== 'object' || Array.isArray(saved)) return {};
  const snapshot = { ...(saved as Partial<WorkspaceState>) };
  for (const field of UNSAVED_FIELDS) delete snapshot[field];
  // A run cannot outlive the page: a state saved mid-run would keep the card overlay up and the
  // reply marked as streaming (regeneration disabled) for good.
  if ('taskCardsUpdating' in snapshot) snapshot.taskCardsUpdating = false;
  if ('messages' in snapshot) snapshot.messages = restoredMessages(snapshot.messages);
  return snapshot;
}

// Whose snapshot the store holds; null while signed out, and while a new user's is being loaded.
let snapshotUserId: string | null = null;

/** Sets whose snapshot the store holds; a save still waiting goes first, under the key it was meant for. */
export function setWorkspaceSnapshotUser(userId: string | null): void {
  flushWorkspaceSnapshot();
  snapshotUserId = userId;
}

// The saves waiting for the end of the current turn, one per store.
const pendingSaves = new Set<(force?: boolean) => void>();
// While held (an assistant run streams its reply), changes wait for the release instead of the
// end of their turn: a long chat is not written again for every painted frame.
let saveHolds = 0;

/**
 * Saves at once what is still waiting, held or not. Every change is saved at the end of the turn
 * it was made in (or when the hold ends); code that reads the saved copy right after a change
 * calls this first.
 */
export function flushWorkspaceSnapshot(): void {
  for (const save of [...pendingSaves]) save(true);
}

/** Holds the saves until the answered release, which saves what waited. Releasing twice does nothing. */
export function holdWorkspaceSaves(): () => void {
  saveHolds += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    saveHolds -= 1;
    if (saveHolds === 0) flushWorkspaceSnapshot();
  };
}

// Nothing waiting is lost when the window goes away.
if (typeof window !== 'undefined') window.addEventListener('pagehide', flushWorkspaceSnapshot);

/**
 * Saves the store under its user's key at the end of every turn that changed it: however many
 * changes the turn made, only the changed objects are read again and the state is written once. The key is taken at the first
 * change, and a user switch saves first, so one user's state never lands under another's key.
 */
function persistStore(store: WorkspaceStore): void {
  let pendingKey: string | null | undefined;
  const save = (force = false) => {
    if (!pendingSaves.has(save) || (saveHolds > 0 && !force)) return;
    pendingSaves.delete(save);
    const key = pendingKey;
    pendingKey = undefined;
    changes.catchUp();
    if (key) writeJson(key, workspaceSnapshot(store.$state));
  };
  const changes = listenForStateChanges(
    () => store.$state,
    () => {
      if (pendingKey !== undefined) return;
      pendingKey = workspaceSnapshotKey(snapshotUserId);
      pendingSaves.add(save);
      queueMicrotask(() => save());
    },
  );
}

const useWorkspaceStoreDefinition = defineStore('workspace', {
  state: (): WorkspaceState => {
    setWorkspaceSnapshotUser(currentSessionUserId());
    return { ...initialWorkspaceState(), ...readWorkspaceSnapshot(snapshotUserId) };
  },
});

export type WorkspaceStore = ReturnType<typeof useWorkspaceStoreDefinition>;

const persisted = new WeakSet<object>();

export function useWorkspaceStore(): WorkspaceStore {
  const store = useWorkspaceStoreDefinition();
  if (!persisted.has(store)) {
    persisted.add(store);
    persistStore(store);
  }
  return store;
}
