export { BRIDGE_MISSING, CANCELLED, emit, hasBridge, invoke, listen, reloadedAfterProcessEnd, type InvokeOptions, type ShellEvent, type Unlisten } from './bridge';
export { appInfo, currentWindow, dialog, opener, paths, processApi, updater, type DownloadEvent, type Update } from './plugins';
