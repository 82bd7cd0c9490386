// Query strings for list operations.

type QueryValue = string | number | boolean | null | undefined;

function build(params: Record<string, QueryValue>, keep: (value: QueryValue) => boolean): string {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (keep(value)) query.append(name, String(value));
  }
  const text = query.toString();
  return text === '' ? '' : `?${text}`;
}

/** "?a=1&b=x", dropping absent, null and empty-text values (0 and false are kept); "" when none is left. */
export function buildQuery(params: Record<string, QueryValue>): string {
  return build(params, (value) => value !== undefined && value !== null && value !== '');
}

/** Like `buildQuery`, but an empty text is sent too: only absent and null values are dropped. */
export function buildNotificationQuery(params: Record<string, QueryValue>): string {
  return build(params, (value) => value !== undefined && value !== null);
}
