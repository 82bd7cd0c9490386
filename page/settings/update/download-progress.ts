// The status text while the shell's updater downloads a package.

export type DownloadEvent =
  | { event: 'Started'; contentLength: number | null }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

export const DOWNLOADING_TEXT = '正在下载更新';

/** Follows one download's events; `finishedText` is what the caller says once it is complete. */
export function createDownloadProgress(finishedText: string): (event: DownloadEvent) => string {
  let total: number | null = null;
  let received = 0;
  return (event) => {
    switch (event.event) {
      case 'Started':
        total = event.contentLength !== null && event.contentLength > 0 ? event.contentLength : null;
        received = 0;
        return DOWNLOADING_TEXT;
      case 'Progress':
        received += event.chunkLength;
        if (total === null) return DOWNLOADING_TEXT;
        return `${DOWNLOADING_TEXT} ${Math.min(100, Math.round((received / total) * 100))}%`;
      case 'Finished':
        return finishedText;
    }
  };
}
