// The update flow of the main window: announcements become a background download and a restart
// prompt, a manual announcement becomes the update dialog, and the version an update installed
// shows its update log once. Only packages the shell's updater downloaded and verified are
// installed; every failure leaves the running program as it is.
import { createDownloadProgress, type DownloadProgress } from './download-progress';
import type { AvailableUpdate, ShellUpdater } from './shell-updater';
import {
  normalizeVersion,
  releaseNotesText,
  type UpdateInfo,
  updateInfoFromAnnouncement,
  updateInfoFromRelease,
} from './update-info';
import { markUpdateLogShown, type UpdateLogMarker, updateLogToShow, writeUpdateLogMarker } from './update-log-marker';

export const UPDATE_AVAILABLE_EVENT = 'quorvel:update-available';
export const MANUAL_UPDATE_AVAILABLE_EVENT = 'quorvel:manual-update-available';
export const RESTART_DELAY_MS = 600;
export const UPDATE_FAILURE_TOAST_MS = 3600;

export interface UpdateFlowState {
  /** The update the manual dialog offers. */
  manualUpdate: UpdateInfo | null;
  /** The downloaded update waiting for "立即重启". */
  restartPrompt: UpdateInfo | null;
  updateLog: UpdateLogMarker | null;
  /** The manual dialog is checking, downloading or installing. */
  updating: boolean;
  /** The restart prompt is installing. */
  installing: boolean;
  /** The version downloading in the background. */
  backgroundVersion: string | null;
  statusText: string;
  /** Download progress, 0 to 100, while a download with a known size runs. */
  progressPercent: number | null;
}

export function initialUpdateFlowState(): UpdateFlowState {
  return {
    manualUpdate: null,
    restartPrompt: null,
    updateLog: null,
    updating: false,
    installing: false,
    backgroundVersion: null,
    statusText: '',
    progressPercent: null,
  };
}

export interface UpdateFlowToasts {
  success(message: string, duration?: number): void;
  info(message: string, duration?: number): void;
  error(message: string, duration?: number): void;
}

export interface UpdateFlowDeps {
  updater: ShellUpdater;
  /** The background update switch; a failing read counts as on. */
  autoUpdateEnabled(): Promise<boolean>;
  /** The release the native check found while nobody listened, or null. */
  takePendingAutoUpdate(): Promise<unknown>;
  listenNative(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  appVersion(): Promise<string>;
  restart(): Promise<void>;
  toast: UpdateFlowToasts;
  sleep(ms: number): Promise<void>;
  now(): number;
  /** Where page events arrive (the window). */
  events: EventTarget;
  logError(message: string, detail?: unknown): void;
}

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message.trim();
  return typeof error === 'string' ? error.trim() : '';
}

export class UpdateFlow {
  private downloaded: AvailableUpdate | null = null;
  private readonly handledVersions = new Set<string>();
  private stopNative: (() => void) | null = null;
  private stopped = false;
  private readonly onManualEvent = (event: Event) => this.announceManual((event as CustomEvent<unknown>).detail);

  constructor(
    private readonly state: UpdateFlowState,
    private readonly deps: UpdateFlowDeps,
  ) {}

  async start(): Promise<void> {
    this.deps.events.addEventListener(MANUAL_UPDATE_AVAILABLE_EVENT, this.onManualEvent);
    try {
      const stop = await this.deps.listenNative(UPDATE_AVAILABLE_EVENT, (payload) => this.onNativeAnnouncement(payload));
      if (this.stopped) stop();
      else this.stopNative = stop;
    } catch (error) {
      this.deps.logError('[auto-update] update listener unavailable', error);
    }
    if (this.stopped) return;
    try {
      const pending = await this.deps.takePendingAutoUpdate();
      if (pending) void this.downloadInBackground(pending);
    } catch (error) {
      this.deps.logError('[auto-update] pending update unavailable', error);
    }
    await this.checkUpdateLog();
  }

  /** Removes the listeners and releases a download nobody installed. */
  stop(): void {
    this.stopped = true;
    this.deps.events.removeEventListener(MANUAL_UPDATE_AVAILABLE_EVENT, this.onManualEvent);
    this.stopNative?.();
    this.stopNative = null;
    const downloaded = this.downloaded;
    this.downloaded = null;
    downloaded?.close().catch((error: unknown) => {
      this.deps.logError('[auto-update] close downloaded update on unmount failed', error);
    });
  }

  /** The native check also keeps what it announces in the pending slot for a page that was not yet
   * listening; an announcement that reached us empties it, so a reload does not take it again. */
  private onNativeAnnouncement(payload: unknown): void {
    this.deps.takePendingAutoUpdate().catch((error: unknown) => {
      this.deps.logError('[auto-update] pending update unavailable', error);
    });
    void this.downloadInBackground(payload);
  }

  announceManual(detail: unknown): void {
    const info = updateInfoFromAnnouncement(detail, 'manual');
    if (!info) return;
    this.state.manualUpdate = info;
    this.state.statusText = '';
    this.state.progressPercent = null;
  }

  async downloadInBackground(payload: unknown): Promise<void> {
    const announced = updateInfoFromAnnouncement(payload, 'auto');
    if (!announced || this.stopped) return;
    if (!(await this.isAutoUpdateEnabled())) return;
    const version = normalizeVersion(announced.version);
    if (version === '' || this.handledVersions.has(version) || this.state.backgroundVersion === version) return;
    this.state.backgroundVersion = version;
    try {
      const found = await this.deps.updater.check();
      if (!found) return;
      const info = updateInfoFromRelease(found, announced.reason);
      await found.download(this.progressTo(createDownloadProgress('更新下载完成，等待确认')));
      if (this.stopped) {
        await found.close();
        return;
      }
      writeUpdateLogMarker(found.version, releaseNotesText(info) || releaseNotesText(announced), this.deps.now());
      const replaced = this.downloaded;
      this.downloaded = found;
      if (replaced && replaced !== found) void replaced.close().catch(() => {});
      this.handledVersions.add(version);
      this.handledVersions.add(normalizeVersion(found.version));
      this.state.restartPrompt = info;
    } catch (error) {
      this.deps.logError('[auto-update] background install failed', error);
    } finally {
      this.state.backgroundVersion = null;
      this.state.statusText = '';
      this.state.progressPercent = null;
    }
  }

  cancelManualUpdate(): void {
    if (this.state.updating) return;
    this.state.manualUpdate = null;
  }

  async confirmManualUpdate(): Promise<void> {
    if (this.state.updating || !this.state.manualUpdate) return;
    this.state.updating = true;
    let found: AvailableUpdate | null = null;
    try {
      found = await this.deps.updater.check();
      if (!found) {
        this.state.manualUpdate = null;
        this.deps.toast.success('当前已是最新版本');
        return;
      }
      const info = updateInfoFromRelease(found, 'manual');
      await found.download(this.progressTo(createDownloadProgress('更新下载完成，正在安装')));
      writeUpdateLogMarker(found.version, releaseNotesText(info), this.deps.now());
      this.deps.toast.info('更新已下载，正在启动安装');
      await found.install();
      found = null;
      this.state.manualUpdate = null;
      this.deps.toast.success('更新已安装，正在重启');
      await this.deps.sleep(RESTART_DELAY_MS);
      await this.deps.restart();
    } catch (error) {
      this.deps.toast.error(failureText(error) || '更新失败', UPDATE_FAILURE_TOAST_MS);
      void found?.close().catch(() => {});
    } finally {
      this.state.updating = false;
      this.state.progressPercent = null;
    }
  }

  async confirmRestart(): Promise<void> {
    if (this.state.installing || !this.state.restartPrompt) return;
    this.state.installing = true;
    try {
      const downloaded = this.downloaded;
      if (downloaded) {
        this.deps.toast.info('正在启动更新安装');
        try {
          await downloaded.install();
        } catch (error) {
          this.deps.logError('[auto-update] install downloaded update failed', error);
          this.deps.toast.error('更新安装失败', UPDATE_FAILURE_TOAST_MS);
          return;
        }
        this.downloaded = null;
        this.state.restartPrompt = null;
        this.deps.toast.success('更新已安装，正在重启');
        await this.deps.sleep(RESTART_DELAY_MS);
      }
      try {
        await this.deps.restart();
      } catch (error) {
        this.deps.toast.error(failureText(error) || '重启失败', UPDATE_FAILURE_TOAST_MS);
      }
    } finally {
      this.state.installing = false;
    }
  }

  cancelRestart(): void {
    const prompt = this.state.restartPrompt;
    if (this.state.installing || !prompt) return;
    this.handledVersions.delete(normalizeVersion(prompt.version));
    this.state.restartPrompt = null;
    const downloaded = this.downloaded;
    this.downloaded = null;
    this.handledVersions.delete(normalizeVersion(downloaded?.version));
    downloaded?.close().catch((error: unknown) => this.deps.logError('[auto-update] close downloaded update failed', error));
  }

  closeUpdateLog(): void {
    const shown = this.state.updateLog;
    if (!shown) return;
    markUpdateLogShown(shown.version);
    this.state.updateLog = null;
  }

  private async checkUpdateLog(): Promise<void> {
    try {
      const marker = updateLogToShow(await this.deps.appVersion());
      if (marker && !this.stopped) this.state.updateLog = marker;
    } catch (error) {
      this.deps.logError('[auto-update] update log check failed', error);
    }
  }

  private async isAutoUpdateEnabled(): Promise<boolean> {
    try {
      return (await this.deps.autoUpdateEnabled()) !== false;
    } catch {
      return true;
    }
  }

  private progressTo(progress: DownloadProgress) {
    return (event: Parameters<DownloadProgress>[0]) => {
      this.state.statusText = progress(event);
      this.state.progressPercent = event.event === 'Finished' ? null : progress.percent();
    };
  }
}
