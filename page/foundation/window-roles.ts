// What a window shows is decided by its label.
import { REMINDER_WINDOW_LABEL, TODAY_WINDOW_LABEL } from './native-bridge';

export type WindowRole = 'reminder' | 'today' | 'main';

/** The role of a window label; an unreadable label (no shell) or any other label is the main window. */
export function windowRoleOf(label: string | null | undefined): WindowRole {
  if (label === REMINDER_WINDOW_LABEL) return 'reminder';
  if (label === TODAY_WINDOW_LABEL) return 'today';
  return 'main';
}
