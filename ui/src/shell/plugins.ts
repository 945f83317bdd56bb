// The shell's plugin commands the pages use: window, app, path, opener,
// dialog, process, updater.
import { channel, invoke, listen, type Unlisten } from './bridge';

const WINDOW = { label: 'main' };

export const currentWindow = {
  show: () => invoke<void>('plugin:window|show', WINDOW),
  unminimize: () => invoke<void>('plugin:window|unminimize', WINDOW),
  setFocus: () => invoke<void>('plugin:window|set_focus', WINDOW),
  minimize: () => invoke<void>('plugin:window|minimize', WINDOW),
  toggleMaximize: () => invoke<void>('plugin:window|toggle_maximize', WINDOW),
  close: () => invoke<void>('plugin:window|close', WINDOW),
  isMaximized: () => invoke<boolean>('plugin:window|is_maximized', WINDOW),
  isVisible: () => invoke<boolean>('plugin:window|is_visible', WINDOW),
  startDragging: () => invoke<void>('plugin:window|start_dragging', WINDOW),
  onResized: (handler: (size: { width: number; height: number }) => void): Promise<Unlisten> =>
    listen<{ width: number; height: number }>('window:resized', (event) => handler(event.payload)),
};

export const appInfo = {
  getVersion: () => invoke<string>('plugin:app|version'),
  getName: () => invoke<string>('plugin:app|name'),
};

export const paths = {
  // The folder of the running program (where its MCP bridge lies), with `path` joined to it.
  inExecutableDir: (path: string) => invoke<string>('plugin:path|resolve_directory', { directory: 'executable', path }),
};

export const opener = {
  openUrl: (url: string) => invoke<void>('plugin:opener|open_url', { url }),
};

export const dialog = {
  openFolder: (title?: string, defaultPath?: string) =>
    invoke<string | null>('plugin:dialog|open', { directory: true, title, defaultPath }),
  message: (message: string, title?: string) => invoke<boolean>('plugin:dialog|message', { message, title }),
  confirm: (message: string, title?: string) =>
    invoke<boolean>('plugin:dialog|message', { message, title, buttons: 'OkCancel' }),
};

export const processApi = {
  restart: () => invoke<void>('plugin:process|restart'),
  exit: (code = 0) => invoke<void>('plugin:process|exit', { code }),
};

export interface Update {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export const updater = {
  check: () => invoke<Update | null>('plugin:updater|check'),
  download: (update: Update, onEvent?: (event: DownloadEvent) => void) => {
    const progress = channel<DownloadEvent>(onEvent ?? (() => {}));
    return invoke<void>('plugin:updater|download', { rid: update.rid, onEvent: progress }).finally(() => progress.close());
  },
  install: (update: Update) => invoke<void>('plugin:updater|install', { rid: update.rid }),
  downloadAndInstall: (update: Update, onEvent?: (event: DownloadEvent) => void) => {
    const progress = channel<DownloadEvent>(onEvent ?? (() => {}));
    return invoke<void>('plugin:updater|download_and_install', { rid: update.rid, onEvent: progress }).finally(() =>
      progress.close(),
    );
  },
};
