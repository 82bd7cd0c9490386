// Where to go after signing in: only a path inside this page, never another document or scheme.

const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

export function normalizeAuthRedirect(value: unknown): string {
  if (typeof value !== 'string') return '/';
  const target = value.trim();
  if (
    target === '' ||
    target === 'index.html' ||
    target === '/index.html' ||
    target.startsWith('/index.html?') ||
    target.startsWith('/index.html#') ||
    URL_SCHEME.test(target)
  ) {
    return '/';
  }
  return target.startsWith('/') ? target : '/';
}
