import { describe, expect, it } from 'vitest';
import { ESCAPE_PRIORITY, EscapeStack } from './settings-escape';

describe('Escape in the settings view', () => {
  function stackWith(open: Partial<Record<keyof typeof ESCAPE_PRIORITY, boolean>>, phoneBusy = false) {
    const closed: string[] = [];
    const stack = new EscapeStack();
    for (const name of Object.keys(ESCAPE_PRIORITY) as (keyof typeof ESCAPE_PRIORITY)[]) {
      stack.add({
        priority: ESCAPE_PRIORITY[name],
        closable: () => open[name] === true && !(name === 'phone' && phoneBusy),
        close: () => closed.push(name),
      });
    }
    return { stack, closed };
  }

  it.each([
    ['the phone dialog before everything', { phone: true, feedback: true, sync: true, confirm: true }, false, ['phone']],
    ['a busy phone dialog stays; the feedback dialog closes', { phone: true, feedback: true }, true, ['feedback']],
    ['the sync dialog before a confirmation', { sync: true, confirm: true }, false, ['sync']],
    ['a confirmation alone', { confirm: true }, false, ['confirm']],
    ['nothing open, nothing closed', {}, false, []],
  ] as const)('%s', (_name, open, phoneBusy, expected) => {
    const { stack, closed } = stackWith(open, phoneBusy);
    expect(stack.escape()).toBe(expected.length > 0);
    expect(closed).toEqual(expected);
  });
});
