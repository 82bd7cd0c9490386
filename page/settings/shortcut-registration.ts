// Keeps the one global shortcut of the command bar registered with the shell. Changes run one
// after another; a new shortcut is registered before the old one is released, so a refused
// shortcut leaves the old one working.
import { registerGlobalShortcut, unregisterGlobalShortcut } from '../foundation/native-bridge';
import { normalizeShortcut } from './shortcut-text';

export interface ShortcutShell {
  register(shortcut: string): Promise<void>;
  unregister(shortcut: string): Promise<void>;
}

const nativeShortcutShell: ShortcutShell = { register: registerGlobalShortcut, unregister: unregisterGlobalShortcut };

export class ShortcutRegistration {
  private registered = '';
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly shell: ShortcutShell = nativeShortcutShell) {}

  /** The shortcut the shell holds for us now ("" when none). */
  get current(): string {
    return this.registered;
  }

  /** Takes over a shortcut registered elsewhere (the start-up), so the next change releases it. */
  adopt(shortcut: string): void {
    if (this.registered === '') this.registered = normalizeShortcut(shortcut);
  }

  /**
   * Makes `shortcut` (normalised; "" releases) the registered one. Rejects with the shell's text
   * when the new shortcut is refused; the old one then stays registered.
   */
  apply(shortcut: string): Promise<void> {
    const next = normalizeShortcut(shortcut);
    const run = this.queue.then(() => this.switchTo(next));
    this.queue = run.catch(() => undefined);
    return run;
  }

  private async switchTo(next: string): Promise<void> {
    const previous = this.registered;
    if (next === previous) return;
    if (next !== '') await this.shell.register(next);
    this.registered = next;
    if (previous !== '') {
      try {
        await this.shell.unregister(previous);
      } catch (error) {
        console.warn('[quorvel:settings] releasing the previous shortcut failed', previous, error);
      }
    }
  }
}

/** The page's one registration, shared by the start-up and the settings view. */
export const commandBarShortcut = new ShortcutRegistration();
