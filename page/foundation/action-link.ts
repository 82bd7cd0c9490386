// Invitation links that reach the app from outside: "quorvel://action-link/{token}", or any text
// carrying an "action_link" query value.

const TOKEN_PATTERN = /^abl_[A-Za-z0-9_-]+$/;
const ACTION_LINK_PREFIX = 'quorvel://action-link/';

/** The invitation token carried by `text`, or null. */
export function parseActionLinkToken(text: string): string | null {
  const value = text.trim();
  if (value.toLowerCase().startsWith(ACTION_LINK_PREFIX)) {
    const token = value.slice(ACTION_LINK_PREFIX.length).replace(/^\/+|\/+$/g, '');
    return TOKEN_PATTERN.test(token) ? token : null;
  }
  const match = /[?&]action_link=([^&#]*)/.exec(value);
  if (!match) return null;
  let token: string;
  try {
    token = decodeURIComponent(match[1]!.replace(/\+/g, ' ')).trim();
  } catch {
    return null;
  }
  // Only a well-formed token travels on to the route and the service.
  return TOKEN_PATTERN.test(token) ? token : null;
}

/** The invitation token of the home route's "action_link" query, or null when it carries none. */
export function routeActionLinkToken(query: Record<string, unknown>): string | null {
  const value = query.action_link;
  return typeof value === 'string' && value !== '' ? value : null;
}
