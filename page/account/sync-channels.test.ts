import { describe, expect, it } from 'vitest';
import { SYNC_CHANNELS, keySecondsLeft } from './sync-channels';

describe('sync channels', () => {
  it.each([
    ['a key with time left', 1_000_000 + 299_500, 300],
    ['a key whose expiry has passed shows 0', 1_000_000 - 5_000, 0],
    ['exactly now', 1_000_000, 0],
  ])('%s', (_name, expiresAt, expected) => {
    expect(keySecondsLeft(expiresAt, 1_000_000)).toBe(expected);
  });

  it('names each channel by its title without 配置', () => {
    for (const channel of SYNC_CHANNELS) expect(channel.name).toBe(channel.title.replace('配置', ''));
  });
});
