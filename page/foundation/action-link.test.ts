import { describe, expect, it } from 'vitest';
import { parseActionLinkToken } from './action-link';

describe('parseActionLinkToken', () => {
  it.each([
    ['an app link', 'quorvel://action-link/abl_AbC-12_x', 'abl_AbC-12_x'],
    ['an app link with slashes around the token', 'quorvel://action-link//abl_AbC12/', 'abl_AbC12'],
    ['blanks around the text', '  quorvel://action-link/abl_AbC12  ', 'abl_AbC12'],
    ['a web address with the query value', 'https://example.test/invite?from=chat&action_link=abl_AbC12', 'abl_AbC12'],
    ['an encoded query value', 'quorvel://open?action_link=abl%5FAbC12', 'abl_AbC12'],
    ['an app link whose token lacks "abl_"', 'quorvel://action-link/xyz_AbC12', null],
    ['an app link with a stray character', 'quorvel://action-link/abl_AbC12?x=1', null],
    ['a query value that is not a token', 'https://example.test/?action_link=%3Cscript%3E', null],
    ['an empty query value', 'https://example.test/?action_link=', null],
    ['other text', '打开 Quorvel', null],
    ['a value named like the parameter but not one', 'https://example.test/?no_action_link=abl_AbC12', null],
  ])('%s', (_name, text, token) => {
    expect(parseActionLinkToken(text)).toBe(token);
  });
});
