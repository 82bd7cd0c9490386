export const MAX_PAGE_SIZE = 200;
/** Far past any list a person keeps; beyond it an offset only makes the database count for nothing. */
export const MAX_PAGE = 10_000;

export const pagingProperties = {
  page: { type: "integer", minimum: 1, maximum: MAX_PAGE, default: 1 },
  page_size: { type: "integer", minimum: 1, maximum: MAX_PAGE_SIZE, default: 20 },
} as const;

export interface PagingQuery {
  page: number;
  page_size: number;
}

export function offsetOf(query: PagingQuery): number {
  return (query.page - 1) * query.page_size;
}

export interface Page<T> {
  items: T[];
  total: number;
  page: number;
  page_size: number;
  has_next: boolean;
}

export function pageOf<T>(items: T[], total: number, query: PagingQuery): Page<T> {
  return {
    items,
    total,
    page: query.page,
    page_size: query.page_size,
    has_next: offsetOf(query) + items.length < total,
  };
}
