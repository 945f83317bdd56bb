// The automatic update flow of the header: check the feed, download a found
// version at once, then wait for the operator to install and restart. Built
// over injected effects so the phase logic runs without the shell.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { DownloadEvent } from '../shell';
import { errorMessage } from '../services/errors';
import { applyDownloadEvent, NO_PROGRESS } from './progress';
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS } from './constants';

export type UpdatePhase = 'idle' | 'checking' | 'available' | 'downloading' | 'ready' | 'installing';

export interface UpdateInfo {
  version: string;
  body: string;
}

// What the controller needs of the shell's updater.
export interface UpdaterPort<U extends UpdateInfo> {
  check: () => Promise<U | null>;
  download: (update: U, onEvent: (event: DownloadEvent) => void) => Promise<void>;
  install: (update: U) => Promise<void>;
  restart: () => Promise<void>;
}

export interface ControllerEffects {
  toastSuccess: (text: string) => void;
  toastError: (text: string) => void;
  warn: (...args: unknown[]) => void;
  error: (...args: unknown[]) => void;
}

export interface UpdateControllerState<U extends UpdateInfo = UpdateInfo> {
  phase: UpdatePhase;
  updateInfo: UpdateInfo | null;
  progress: number;
  error: string | null;
  update: U | null;
  announcedVersion: string | null;
  // Checks the feed; a manual check toasts its outcome.
  check: (manual?: boolean) => Promise<void>;
  // Installs the held, downloaded update and restarts. Answers the failure
  // text when installing failed (the update stays ready), else null.
  installAndRestart: () => Promise<string | null>;
  // The update to announce as ready, once per version; null when there is none.
  takeAnnouncement: () => UpdateInfo | null;
  // Whether the restart confirmation may open now.
  canRestart: () => boolean;
}

export type UpdateController<U extends UpdateInfo = UpdateInfo> = StoreApi<UpdateControllerState<U>>;

const BUSY: readonly UpdatePhase[] = ['downloading', 'ready', 'installing'];

function text(error: unknown): string {
  return errorMessage(error);
}

export function createUpdateController<U extends UpdateInfo>(
  port: UpdaterPort<U>,
  effects: ControllerEffects,
): UpdateController<U> {
  let inFlight: Promise<void> | null = null;
  let pendingManual = false;

  return createStore<UpdateControllerState<U>>((set, get) => {
    const download = async (update: U) => {
      set({ phase: 'downloading', progress: 0, error: null });
      let progress = NO_PROGRESS;
      try {
        await port.download(update, (event) => {
          progress = applyDownloadEvent(progress, event);
          if (get().update === update) set({ progress: progress.percent });
        });
        if (get().update === update) set({ phase: 'ready' });
      } catch (error) {
        const message = text(error);
        effects.error('[Updater] 下载失败:', message);
        if (get().update === update) set({ error: message, phase: 'available' });
      }
    };

    const runCheck = async () => {
      let found: U | null;
      try {
        found = await port.check();
      } catch (error) {
        const message = text(error);
        effects.warn('[Updater] 检查失败:', message);
        set({ error: message, phase: 'idle' });
        if (pendingManual) effects.toastError('检查更新失败');
        return;
      }
      if (!found) {
        set({ update: null, updateInfo: null, phase: 'idle' });
        if (pendingManual) effects.toastSuccess('已是最新版本');
        return;
      }
      set({ update: found, updateInfo: { version: found.version, body: found.body }, phase: 'available' });
      pendingManual = false;
      await download(found);
    };

    return {
      phase: 'idle',
      updateInfo: null,
      progress: 0,
      error: null,
      update: null,
      announcedVersion: null,

      check: (manual = false) => {
        if (BUSY.includes(get().phase)) return Promise.resolve();
        // A check while one is under way joins it; a manual request still gets its toast.
        pendingManual = pendingManual || manual;
        if (inFlight) return inFlight;
        set({ phase: 'checking', error: null });
        inFlight = runCheck().finally(() => {
          inFlight = null;
          pendingManual = false;
        });
        return inFlight;
      },

      installAndRestart: async () => {
        const { update, phase } = get();
        if (!update || phase !== 'ready') return null;
        set({ phase: 'installing', error: null });
        try {
          await port.install(update);
          await port.restart();
          return null;
        } catch (error) {
          const message = text(error);
          effects.error('[Updater] 安装失败:', message);
          set({ error: message, phase: 'ready' });
          return message;
        }
      },

      takeAnnouncement: () => {
        const { phase, updateInfo, announcedVersion } = get();
        if (phase !== 'ready' || !updateInfo || updateInfo.version === announcedVersion) return null;
        set({ announcedVersion: updateInfo.version });
        return updateInfo;
      },

      canRestart: () => get().update !== null && get().phase === 'ready',
    };
  });
}

export interface ScheduleOptions {
  autoCheck?: boolean;
  intervalMs?: number;
  firstDelayMs?: number;
}

// Automatic checks while the header is shown; answers the stop function.
export function startSchedule<U extends UpdateInfo>(
  controller: UpdateController<U>,
  { autoCheck = true, intervalMs = CHECK_INTERVAL_MS, firstDelayMs = FIRST_CHECK_DELAY_MS }: ScheduleOptions = {},
): () => void {
  if (!autoCheck) return () => {};
  const run = () => void controller.getState().check(false);
  const first = setTimeout(run, firstDelayMs);
  const every = setInterval(run, intervalMs);
  return () => {
    clearTimeout(first);
    clearInterval(every);
  };
}
