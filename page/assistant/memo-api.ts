// The service's memo operations.
import { apiRequest } from '../foundation/api-request';
import { buildQuery } from '../foundation/query-string';
import type { MemoListQuery, MemoSourceKey, ServiceMemo } from './memo-record';

const memoPath = (id: string) => `/memos/${encodeURIComponent(id)}`;

export function listMemos(query: MemoListQuery): Promise<{ items?: ServiceMemo[]; total?: number } | null> {
  return apiRequest(`/memos${buildQuery({ ...query })}`);
}

export function createMemo(body: { title: string; content: string; source: string; sourceKey: MemoSourceKey }): Promise<ServiceMemo> {
  return apiRequest<ServiceMemo>('/memos', { method: 'POST', body });
}

export function renameMemo(id: string, title: string): Promise<ServiceMemo> {
  return apiRequest<ServiceMemo>(memoPath(id), { method: 'PATCH', body: { title } });
}

export function deleteMemo(id: string): Promise<unknown> {
  return apiRequest<unknown>(memoPath(id), { method: 'DELETE' });
}
