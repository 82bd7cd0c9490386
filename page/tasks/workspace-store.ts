// The main window's workspace store: board tasks and groups (the chat keeps its part here too),
// saved per user after every change.
import { defineStore } from 'pinia';
import { toRaw } from 'vue';
import { readJson, writeJson } from '../foundation/storage';
import { workspaceSnapshotKey } from '../foundation/storage-keys';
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
  messages: unknown[];
  promptText: string;
  loading: boolean;
  drawerCollapsed: boolean;
  recording: boolean;
  attachments: unknown[];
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

export function workspaceSnapshot(state: WorkspaceState): Partial<WorkspaceState> {
  // Read through the plain objects: walking a thousand tasks through the store's reactive
  // proxies takes several times longer, and this runs after every change.
  const snapshot: Partial<WorkspaceState> = { ...toRaw(state) };
  for (const field of UNSAVED_FIELDS) delete snapshot[field];
  return JSON.parse(JSON.stringify(snapshot)) as Partial<WorkspaceState>;
}

/** The user's saved state (without the run-time flags), or nothing without a user. */
export function readWorkspaceSnapshot(userId: string | null): Partial<WorkspaceState> {
  const key = workspaceSnapshotKey(userId);
  if (key === null) return {};
  const saved = readJson<unknown>(key, null);
  if (saved === null || typeof saved !== 'object' || Array.isArray(saved)) return {};
  const snapshot = { ...(saved as Partial<WorkspaceState>) };
  for (const field of UNSAVED_FIELDS) delete snapshot[field];
  return snapshot;
}

// Whose snapshot the store holds; null while signed out, and while a new user's is being loaded.
let snapshotUserId: string | null = null;

export function setWorkspaceSnapshotUser(userId: string | null): void {
  snapshotUserId = userId;
}

const useWorkspaceStoreDefinition = defineStore('workspace', {
  state: (): WorkspaceState => {
    snapshotUserId = currentSessionUserId();
    return { ...initialWorkspaceState(), ...readWorkspaceSnapshot(snapshotUserId) };
  },
});

export type WorkspaceStore = ReturnType<typeof useWorkspaceStoreDefinition>;

const persisted = new WeakSet<object>();

export function useWorkspaceStore(): WorkspaceStore {
  const store = useWorkspaceStoreDefinition();
  if (!persisted.has(store)) {
    persisted.add(store);
    store.$subscribe(
      (_mutation, state) => {
        const key = workspaceSnapshotKey(snapshotUserId);
        if (key !== null) writeJson(key, workspaceSnapshot(state));
      },
      { detached: true, flush: 'sync' },
    );
  }
  return store;
}
