// Download progress of an update, from the updater's progress events.
import type { DownloadEvent } from '../shell';

export interface DownloadProgress {
  // Bytes in all; 0 while unknown (the feed sent no length).
  total: number;
  received: number;
  // Whole percent 0 to 100.
  percent: number;
  finished: boolean;
}

export const NO_PROGRESS: DownloadProgress = { total: 0, received: 0, percent: 0, finished: false };

export function applyDownloadEvent(progress: DownloadProgress, event: DownloadEvent): DownloadProgress {
  switch (event.event) {
    case 'Started':
      return { ...progress, total: event.data.contentLength ?? 0 };
    case 'Progress': {
      const received = progress.received + event.data.chunkLength;
      if (progress.total <= 0) return { ...progress, received };
      return { ...progress, received, percent: Math.min(100, Math.round((received / progress.total) * 100)) };
    }
    case 'Finished':
      return { ...progress, percent: 100, finished: true };
  }
}
