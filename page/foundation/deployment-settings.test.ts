import { afterEach, describe, expect, it } from 'vitest';
import { parseActionLinkToken } from './action-link';
import { apiBaseUrl, deploymentSettings } from './deployment-settings';

afterEach(() => {
  delete window.__QUORVEL_SETTINGS__;
});

describe('deployment settings', () => {
  it('point at the local reference service in a plain browser', () => {
    expect(apiBaseUrl()).toBe('http://127.0.0.1:3000/api/v1');
    expect(deploymentSettings().analyticsUrl).toBe('http://127.0.0.1:3000/api/v1/events');
  });

  it('take each value the native side gives and drop a trailing slash from the base URL', () => {
    window.__QUORVEL_SETTINGS__ = { apiBaseUrl: 'https://api.quorvel.example/api/v1/', privacyUrl: '  ', helpUrl: 'https://help.example/' };
    expect(apiBaseUrl()).toBe('https://api.quorvel.example/api/v1');
    expect(deploymentSettings()).toMatchObject({
      helpUrl: 'https://help.example/',
      privacyUrl: 'http://127.0.0.1:3000/pages/privacy',
      analyticsUrl: 'http://127.0.0.1:3000/api/v1/events',
    });
  });
});

describe('invitation links', () => {
  it.each([
    ['quorvel://action-link/abl_Ab-9_x', 'abl_Ab-9_x'],
    ['quorvel://action-link//abl_1/', 'abl_1'],
    ['quorvel://action-link/xyz', null],
    ['quorvel://action-link/abl_1/extra', null],
    ['https://quorvel.example/invite?from=x&action_link=abl_2', 'abl_2'],
    ['quorvel://open?action_link=abl%5F3', 'abl_3'],
    ['https://quorvel.example/invite?other=1', null],
    ['', null],
  ])('%j carries %j', (text, token) => {
    expect(parseActionLinkToken(text)).toBe(token);
  });
});
