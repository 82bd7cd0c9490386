// The shell's updater as the update dialogs use it: a check that answers a release which can be
// downloaded (verified by the shell), installed and released.
import {
  checkUpdaterRelease,
  downloadUpdaterPackage,
  installUpdaterPackage,
  releaseUpdaterPackage,
} from '../../foundation/native-bridge';
import type { DownloadEvent } from './download-progress';
import type { FoundRelease } from './update-info';

export interface AvailableUpdate extends FoundRelease {
  /** Downloads and verifies the package; events report the progress. */
  download(onEvent: (event: DownloadEvent) => void): Promise<void>;
  /** Installs what `download` verified. */
  install(): Promise<void>;
  /** Releases the downloaded package. */
  close(): Promise<void>;
}

export interface ShellUpdater {
  check(): Promise<AvailableUpdate | null>;
}

async function downloadWithEvents(version: string, onEvent: (event: DownloadEvent) => void): Promise<void> {
  let started = false;
  await downloadUpdaterPackage(version, (progress) => {
    if (!started) {
      started = true;
      onEvent({ event: 'Started', contentLength: progress.contentLength });
    }
    onEvent({ event: 'Progress', chunkLength: progress.chunkLength });
  });
  if (!started) onEvent({ event: 'Started', contentLength: null });
  onEvent({ event: 'Finished' });
}

export const shellUpdater: ShellUpdater = {
  async check() {
    const release = await checkUpdaterRelease();
    if (!release) return null;
    const version = release.version;
    return {
      ...release,
      download: (onEvent) => downloadWithEvents(version, onEvent),
      install: () => installUpdaterPackage(version),
      close: () => releaseUpdaterPackage(version),
    };
  },
};
