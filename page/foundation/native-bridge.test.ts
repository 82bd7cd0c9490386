import { afterEach, describe, expect, it } from 'vitest';
import { currentWindowLabel, isNativeRuntime } from './native-bridge';

describe('native bridge detection', () => {
  afterEach(() => {
    delete window.__QUORVEL__;
  });

  it('runs in browser mode as the main window when the shell is absent', () => {
    expect(isNativeRuntime()).toBe(false);
    expect(currentWindowLabel()).toBe('main');
  });

  it('takes the window label from the shell', () => {
    window.__QUORVEL__ = {
      label: 'today-floating',
      invoke: async () => undefined as never,
      listen: async () => () => {},
      emit: async () => {},
    };
    expect(isNativeRuntime()).toBe(true);
    expect(currentWindowLabel()).toBe('today-floating');
  });
});
