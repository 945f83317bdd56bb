import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DownloadEvent } from '../shell';
import { createUpdateController, startSchedule, type UpdateInfo, type UpdaterPort } from './controller';

interface FakeUpdate extends UpdateInfo {
  id: number;
}

const NEW: FakeUpdate = { id: 1, version: '0.2.0', body: '修复若干问题' };

// A fake updater whose answers the test sets per call.
function fakePort() {
  const port = {
    checkAnswer: (): Promise<FakeUpdate | null> => Promise.resolve(null),
    downloadEvents: [] as DownloadEvent[],
    downloadFailure: undefined as unknown,
    installFailure: undefined as unknown,
    checks: 0,
    downloads: 0,
    installs: 0,
    restarts: 0,
  };
  const impl: UpdaterPort<FakeUpdate> = {
    check: () => {
      port.checks += 1;
      return port.checkAnswer();
    },
    download: async (_update, onEvent) => {
      port.downloads += 1;
      for (const event of port.downloadEvents) onEvent(event);
      if (port.downloadFailure !== undefined) throw port.downloadFailure;
    },
    install: async () => {
      port.installs += 1;
      if (port.installFailure !== undefined) throw port.installFailure;
    },
    restart: async () => {
      port.restarts += 1;
    },
  };
  return { port, impl };
}

function setup() {
  const { port, impl } = fakePort();
  const effects = { toastSuccess: vi.fn(), toastError: vi.fn(), warn: vi.fn(), error: vi.fn() };
  const controller = createUpdateController(impl, effects);
  return { port, effects, controller, state: () => controller.getState() };
}

describe('check', () => {
  it('no update: back to idle, a manual check toasts "已是最新版本", an automatic one stays silent', async () => {
    const { effects, state } = setup();
    await state().check(false);
    expect(state().phase).toBe('idle');
    expect(effects.toastSuccess).not.toHaveBeenCalled();
    await state().check(true);
    expect(state()).toMatchObject({ phase: 'idle', updateInfo: null, update: null, error: null });
    expect(effects.toastSuccess).toHaveBeenCalledWith('已是最新版本');
  });

  it('a failure sets the error and idles; only a manual check toasts "检查更新失败"', async () => {
    const { port, effects, state } = setup();
    port.checkAnswer = () => Promise.reject('network unreachable');
    await state().check();
    expect(state()).toMatchObject({ phase: 'idle', error: 'network unreachable' });
    expect(effects.warn).toHaveBeenCalledWith('[Updater] 检查失败:', 'network unreachable');
    expect(effects.toastError).not.toHaveBeenCalled();
    await state().check(true);
    expect(effects.toastError).toHaveBeenCalledWith('检查更新失败');
  });

  it('a found update downloads at once and becomes ready with 100 %', async () => {
    const { port, state } = setup();
    port.checkAnswer = () => Promise.resolve(NEW);
    port.downloadEvents = [
      { event: 'Started', data: { contentLength: 200 } },
      { event: 'Progress', data: { chunkLength: 50 } },
      { event: 'Finished' },
    ];
    await state().check();
    expect(state()).toMatchObject({ phase: 'ready', progress: 100, updateInfo: { version: '0.2.0', body: '修复若干问题' } });
    expect(state().update).toBe(NEW);
  });

  it('passes through checking, available and downloading in order', async () => {
    const { port, controller, state } = setup();
    port.checkAnswer = () => Promise.resolve(NEW);
    const phases: string[] = [];
    controller.subscribe((s, prev) => {
      if (s.phase !== prev.phase) phases.push(s.phase);
    });
    await state().check();
    expect(phases).toEqual(['checking', 'available', 'downloading', 'ready']);
  });

  it('is refused while downloading, ready or installing', async () => {
    const { port, controller, state } = setup();
    for (const phase of ['downloading', 'ready', 'installing'] as const) {
      controller.setState({ phase });
      await state().check(true);
      expect(state().phase).toBe(phase);
    }
    expect(port.checks).toBe(0);
  });

  it('a check during a check joins it; a manual request among them gets its toast', async () => {
    const { port, effects, state } = setup();
    let answer: (u: FakeUpdate | null) => void = () => {};
    port.checkAnswer = () => new Promise((resolve) => (answer = resolve));
    const automatic = state().check(false);
    const manual = state().check(true);
    expect(port.checks).toBe(1);
    answer(null);
    await Promise.all([automatic, manual]);
    expect(state().phase).toBe('idle');
    expect(effects.toastSuccess).toHaveBeenCalledTimes(1);
    port.checkAnswer = () => Promise.resolve(null);
    await state().check(false);
    expect(port.checks).toBe(2);
    expect(effects.toastSuccess).toHaveBeenCalledTimes(1);
  });
});

describe('download', () => {
  it('a failure returns to available with the error, and checking again downloads again', async () => {
    const { port, effects, state } = setup();
    port.checkAnswer = () => Promise.resolve(NEW);
    port.downloadFailure = 'signature mismatch';
    await state().check();
    expect(state()).toMatchObject({ phase: 'available', error: 'signature mismatch' });
    expect(effects.error).toHaveBeenCalledWith('[Updater] 下载失败:', 'signature mismatch');

    port.downloadFailure = undefined;
    await state().check();
    expect(state()).toMatchObject({ phase: 'ready', error: null });
    expect(port.downloads).toBe(2);
  });

  it('without a content length the progress stays 0 until Finished', async () => {
    const { port, controller, state } = setup();
    port.checkAnswer = () => Promise.resolve(NEW);
    port.downloadEvents = [
      { event: 'Started', data: {} },
      { event: 'Progress', data: { chunkLength: 4096 } },
      { event: 'Progress', data: { chunkLength: 4096 } },
      { event: 'Finished' },
    ];
    const seen: number[] = [];
    controller.subscribe((s) => {
      if (s.phase === 'downloading') seen.push(s.progress);
    });
    await state().check();
    expect(seen.every((p) => p === 0 || p === 100)).toBe(true);
    expect(seen.at(-1)).toBe(100);
  });
});

describe('installAndRestart', () => {
  async function ready() {
    const s = setup();
    s.port.checkAnswer = () => Promise.resolve(NEW);
    await s.state().check();
    return s;
  }

  it('installs, then restarts', async () => {
    const { port, state } = await ready();
    expect(await state().installAndRestart()).toBeNull();
    expect([port.installs, port.restarts]).toEqual([1, 1]);
    expect(state().phase).toBe('installing');
  });

  it('a failure keeps the update ready for another try and answers its text', async () => {
    const { port, effects, state } = await ready();
    port.installFailure = { code: 'IO_ERROR', message: 'permission denied' };
    expect(await state().installAndRestart()).toBe('permission denied');
    expect(state()).toMatchObject({ phase: 'ready', error: 'permission denied' });
    expect(state().canRestart()).toBe(true);
    expect(port.restarts).toBe(0);
    expect(effects.error).toHaveBeenCalledWith('[Updater] 安装失败:', 'permission denied');
  });

  it('does nothing without a ready update', async () => {
    const { port, state } = setup();
    expect(state().canRestart()).toBe(false);
    expect(await state().installAndRestart()).toBeNull();
    expect(port.installs).toBe(0);
  });
});

describe('takeAnnouncement', () => {
  it('announces a ready version once; a second check while ready changes nothing', async () => {
    const { port, state } = setup();
    expect(state().takeAnnouncement()).toBeNull();
    port.checkAnswer = () => Promise.resolve(NEW);
    await state().check();
    expect(state().takeAnnouncement()).toEqual({ version: '0.2.0', body: '修复若干问题' });
    await state().check();
    expect(port.checks).toBe(1);
    expect(state().takeAnnouncement()).toBeNull();
  });
});

describe('startSchedule', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('checks after the first delay, then on every interval, and stops when told', async () => {
    const { port, controller } = setup();
    const stop = startSchedule(controller, { firstDelayMs: 5000, intervalMs: 60000 });
    await vi.advanceTimersByTimeAsync(4999);
    expect(port.checks).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(port.checks).toBe(1);
    await vi.advanceTimersByTimeAsync(120000);
    expect(port.checks).toBe(3);
    stop();
    await vi.advanceTimersByTimeAsync(600000);
    expect(port.checks).toBe(3);
  });

  it('does not run with automatic checking off', async () => {
    const { port, controller } = setup();
    startSchedule(controller, { autoCheck: false });
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(port.checks).toBe(0);
  });
});
