// The page's console lines for its flows: "[quorvel:<area>] <message>" with a data object.

export type PageLogArea = 'app' | 'login' | 'task-sync' | 'notification' | 'home';

export function pageLog(area: PageLogArea, message: string, data?: unknown): void {
  console.info(`[quorvel:${area}] ${message}`, data ?? {});
}
