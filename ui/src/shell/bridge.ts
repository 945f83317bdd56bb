// The one module that talks to the native side (window.__ORVANTA__, which
// the program injects into its own pages). Everything else imports from
// ui/src/shell.

export type Unlisten = () => Promise<void>;

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

interface NativeChannel {
  id: number;
  close(): void;
}

// A large list answer travels in pieces; a caller that wants them is handed
// the records of each piece as it arrives, in the answer's order, before the
// promise resolves with the whole list. Small answers arrive whole and call
// nothing.
// A caller that no longer wants the answer aborts `signal`: the rest of the
// answer is not sent and no further records are handed on. The promise still
// settles from the native reply: it rejects with CANCELLED when the answer was
// cut, and otherwise settles with the command's own outcome. A command that
// stored something is never cut, so a cancelled write still says whether it
// was written.
export interface InvokeOptions {
  onRecords?: (records: unknown[]) => void;
  signal?: AbortSignal;
}

// The rejection of a request its caller dropped.
export const CANCELLED = '请求已取消';

interface NativeBridge {
  invoke(cmd: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent<unknown>) => void): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<unknown>;
  emitTo(target: string, event: string, payload?: unknown): Promise<unknown>;
  Channel: new (onmessage: (message: unknown) => void) => NativeChannel;
  takeReloadNotice(): Promise<boolean>;
}

declare global {
  interface Window {
    __ORVANTA__?: NativeBridge;
  }
}

export const BRIDGE_MISSING = '原生桥不可用：页面不在 Orvanta 窗口中运行';

function bridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ORVANTA__;
}

export function hasBridge(): boolean {
  return bridge() !== undefined;
}

// Invokes a command by name; rejects with the native rejection value as it is
// (the {code, message} object of a failed command, or the shell's text).
export function invoke<T>(cmd: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<T> {
  const native = bridge();
  if (!native) return Promise.reject(BRIDGE_MISSING);
  return (options ? native.invoke(cmd, args, options) : native.invoke(cmd, args)) as Promise<T>;
}

export function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
  const native = bridge();
  if (!native) return Promise.reject(BRIDGE_MISSING);
  return native.listen(event, handler as (event: ShellEvent<unknown>) => void);
}

export function emit(event: string, payload?: unknown): Promise<unknown> {
  const native = bridge();
  if (!native) return Promise.reject(BRIDGE_MISSING);
  return native.emit(event, payload);
}

// A channel for progress messages of a long native operation.
export function channel<T>(onmessage: (message: T) => void): NativeChannel {
  const native = bridge();
  if (!native) throw new Error(BRIDGE_MISSING);
  return new native.Channel(onmessage as (message: unknown) => void);
}

let reloadNotice: Promise<boolean> | undefined;

// Whether this page was loaded anew because the page's process ended while
// a page was shown (what was typed is gone, the last action may have been
// done). The native side tells only the first ask after such a reload, so
// the answer is kept for every later ask of this page.
export function reloadedAfterProcessEnd(): Promise<boolean> {
  if (!reloadNotice) {
    const native = bridge();
    reloadNotice = native ? native.takeReloadNotice().catch(() => false) : Promise.resolve(false);
  }
  return reloadNotice;
}
