import { describe, expect, it } from 'vitest';
import { ShortcutRegistration, type ShortcutShell } from './shortcut-registration';

function recordingShell(refuse: string[] = []) {
  const calls: string[] = [];
  const shell: ShortcutShell = {
    async register(shortcut) {
      calls.push(`register ${shortcut}`);
      if (refuse.includes(shortcut)) throw new Error('shortcut taken');
    },
    async unregister(shortcut) {
      calls.push(`unregister ${shortcut}`);
    },
  };
  return { calls, shell };
}

describe('the command bar shortcut registration', () => {
  it('registers the new shortcut before releasing the old one, normalised, and skips no-ops', async () => {
    const { calls, shell } = recordingShell();
    const registration = new ShortcutRegistration(shell);
    await registration.apply('ctrl+alt+space');
    await registration.apply('Ctrl+Alt+Space');
    await registration.apply('cmd+k');
    expect(calls).toEqual(['register Ctrl+Alt+Space', 'register Ctrl+K', 'unregister Ctrl+Alt+Space']);
    expect(registration.current).toBe('Ctrl+K');
  });

  it('an empty shortcut releases the registered one', async () => {
    const { calls, shell } = recordingShell();
    const registration = new ShortcutRegistration(shell);
    await registration.apply('Ctrl+K');
    await registration.apply('');
    expect(calls).toEqual(['register Ctrl+K', 'unregister Ctrl+K']);
    expect(registration.current).toBe('');
  });

  it('a refused shortcut rejects and keeps the old one registered', async () => {
    const { calls, shell } = recordingShell(['Ctrl+X']);
    const registration = new ShortcutRegistration(shell);
    await registration.apply('Ctrl+K');
    await expect(registration.apply('Ctrl+X')).rejects.toThrow('shortcut taken');
    expect(registration.current).toBe('Ctrl+K');
    expect(calls).not.toContain('unregister Ctrl+K');
  });

  it('changes started together run one after another', async () => {
    const { calls, shell } = recordingShell();
    const registration = new ShortcutRegistration(shell);
    await Promise.all([registration.apply('Ctrl+A'), registration.apply('Ctrl+B'), registration.apply('Ctrl+C')]);
    expect(calls).toEqual(['register Ctrl+A', 'register Ctrl+B', 'unregister Ctrl+A', 'register Ctrl+C', 'unregister Ctrl+B']);
  });
});
