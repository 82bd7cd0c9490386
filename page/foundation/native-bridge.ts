// The only module that knows the desktop shell. Without it (a plain browser) the page runs in
// browser mode.

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface QuorvelShell {
  readonly label: string;
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __QUORVEL__?: QuorvelShell;
  }
}

export function nativeShell(): QuorvelShell | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUORVEL__;
}

export function isNativeRuntime(): boolean {
  return nativeShell() !== undefined;
}

export function currentWindowLabel(): string {
  return nativeShell()?.label ?? 'main';
}
