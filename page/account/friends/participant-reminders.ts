// Reminding participants of a shared task: one request at a time per member, and none within 30
// minutes of the last one. The bookkeeping lives as long as the board page that holds it.
import { isServiceId } from '../../tasks/task-vocabulary';
import { REMINDER_COOLING_MS, type ReminderEntry } from './completion-members';

export const NOT_SERVICE_DATA_TEXT = '任务或参与人不是后端数据，无法发送提醒';

export interface ReminderDependencies {
  send(todoId: string, userId: string): Promise<void>;
  hasToken(): boolean;
  now(): number;
  toasts: { success(text: string): void; info(text: string): void; warning(text: string): void; error(text: string): void };
  errorText(error: unknown, fallback: string): string;
}

export const cooledText = (name: string) => `已提醒${name}，30分钟后可再次提醒`;

export class ParticipantReminders {
  private readonly entries = new Map<string, ReminderEntry>();
  private readonly sending = new Set<string>();
  /** Bumped on every change, so views can recompute. */
  version = 0;

  constructor(private readonly deps: ReminderDependencies) {}

  private key(todoId: string, memberId: string): string {
    return `${todoId}\u0000${memberId}`;
  }

  /** The task's entries by member id, and the members being reminded right now. */
  forTask(todoId: string): { reminders: Map<string, ReminderEntry>; sending: Set<string> } {
    const reminders = new Map<string, ReminderEntry>();
    const sending = new Set<string>();
    const prefix = `${todoId}\u0000`;
    for (const [key, entry] of this.entries) if (key.startsWith(prefix)) reminders.set(key.slice(prefix.length), entry);
    for (const key of this.sending) if (key.startsWith(prefix)) sending.add(key.slice(prefix.length));
    return { reminders, sending };
  }

  async remind(todoId: string, member: { id: string; name: string }, onChange: () => void = () => undefined): Promise<void> {
    if (!this.deps.hasToken() || !isServiceId(todoId) || !isServiceId(member.id)) {
      this.deps.toasts.warning(NOT_SERVICE_DATA_TEXT);
      return;
    }
    const key = this.key(todoId, member.id);
    if (this.sending.has(key)) return;
    const entry = this.entries.get(key);
    if (entry && this.deps.now() - entry.lastAt < REMINDER_COOLING_MS) {
      this.deps.toasts.info(cooledText(member.name));
      return;
    }
    this.sending.add(key);
    this.changed(onChange);
    try {
      await this.deps.send(todoId, member.id);
      this.entries.set(key, { count: (entry?.count ?? 0) + 1, lastAt: this.deps.now() });
      this.deps.toasts.success(cooledText(member.name));
    } catch (error) {
      this.deps.toasts.error(this.deps.errorText(error, '发送提醒失败'));
    } finally {
      this.sending.delete(key);
      this.changed(onChange);
    }
  }

  private changed(onChange: () => void): void {
    this.version += 1;
    onChange();
  }
}
