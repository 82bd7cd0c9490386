// The status text while the shell's updater downloads a package.

export type DownloadEvent =
  | { event: 'Started'; contentLength: number | null }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

export const DOWNLOADING_TEXT = '正在下载更新';

export interface DownloadProgress {
  /** Takes the next event and answers the status text. */
  (event: DownloadEvent): string;
  /** The share received so far, 0 to 100, or null while the total is unknown. */
  percent(): number | null;
}

/** Follows one download's events; `finishedText` is what the caller says once it is complete. */
export function createDownloadProgress(finishedText: string): DownloadProgress {
  let total: number | null = null;
  let received = 0;
  const percent = () => (total === null ? null : Math.min(100, Math.round((received / total) * 100)));
  const next = (event: DownloadEvent): string => {
    switch (event.event) {
      case 'Started':
        total = event.contentLength !== null && event.contentLength > 0 ? event.contentLength : null;
        received = 0;
        return DOWNLOADING_TEXT;
      case 'Progress':
        received += event.chunkLength;
        return total === null ? DOWNLOADING_TEXT : `${DOWNLOADING_TEXT} ${percent()}%`;
      case 'Finished':
        return finishedText;
    }
  };
  return Object.assign(next, { percent });
}
