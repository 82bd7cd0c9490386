// Short notices at the top of the main window.
import { reactive, readonly } from 'vue';

export type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface Toast {
  id: number;
  type: ToastType;
  message: string;
  /** True while it fades out. */
  leaving: boolean;
}

export const DEFAULT_TOAST_DURATION_MS = 2400;
export const TOAST_FADE_OUT_MS = 180;

const TOAST_TYPES: readonly ToastType[] = ['success', 'error', 'warning', 'info'];

const state = reactive({ toasts: [] as Toast[] });
const timers = new Map<number, ReturnType<typeof setTimeout>[]>();
let nextId = 1;

function toastType(value: unknown): ToastType {
  return TOAST_TYPES.includes(value as ToastType) ? (value as ToastType) : 'info';
}

function addTimer(id: number, delay: number, action: () => void): void {
  const timer = setTimeout(action, delay);
  timers.set(id, [...(timers.get(id) ?? []), timer]);
}

function remove(id: number): void {
  for (const timer of timers.get(id) ?? []) clearTimeout(timer);
  timers.delete(id);
  const index = state.toasts.findIndex((toast) => toast.id === id);
  if (index >= 0) state.toasts.splice(index, 1);
}

export interface ToastOptions {
  type?: ToastType;
  duration?: number;
}

/**
 * Shows a toast and returns its id: show(type, message, duration), show(message) or
 * show(message, {type, duration}). An unknown or missing type is "info".
 */
function show(typeOrMessage: string, messageOrOptions?: string | ToastOptions, duration?: number): number {
  let type: ToastType;
  let message: string;
  let lifetime: number | undefined;
  if (typeof messageOrOptions === 'string') {
    type = toastType(typeOrMessage);
    message = messageOrOptions;
    lifetime = duration;
  } else {
    type = toastType(messageOrOptions?.type);
    message = typeOrMessage;
    lifetime = messageOrOptions?.duration;
  }
  const id = nextId++;
  state.toasts.push({ id, type, message, leaving: false });
  addTimer(id, lifetime ?? DEFAULT_TOAST_DURATION_MS, () => dismiss(id));
  return id;
}

function dismiss(id: number): void {
  const toast = state.toasts.find((candidate) => candidate.id === id);
  if (!toast || toast.leaving) return;
  toast.leaving = true;
  addTimer(id, TOAST_FADE_OUT_MS, () => remove(id));
}

function clear(): void {
  for (const id of [...timers.keys()]) remove(id);
  state.toasts.splice(0);
}

export const toast = {
  show,
  dismiss,
  clear,
  success: (message: string, duration?: number) => show('success', message, duration),
  error: (message: string, duration?: number) => show('error', message, duration),
  warning: (message: string, duration?: number) => show('warning', message, duration),
  info: (message: string, duration?: number) => show('info', message, duration),
  toasts: readonly(state).toasts,
};
