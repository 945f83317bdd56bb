// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import type { MessageInstance } from 'antd/es/message/interface';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandFailure } from '../services/errors';
import { deferred } from './deferred';
import { setToastApi } from './toast';
import { useAction } from './useAction';

const shown = { success: vi.fn(), error: vi.fn(), warning: vi.fn(), loading: vi.fn() };
const closeLoading = vi.fn();

beforeEach(() => {
  for (const toast of Object.values(shown)) toast.mockReset();
  closeLoading.mockReset();
  shown.loading.mockReturnValue(closeLoading);
  setToastApi(shown as unknown as MessageInstance);
});

describe('useAction', () => {
  it('is busy while the call runs, then shows the success text made from the answer and its arguments', async () => {
    const call = deferred<string>();
    const action = vi.fn<(id: string) => Promise<string>>(() => call.promise);
    const { result } = renderHook(() =>
      useAction(action, { progress: (id) => `正在测试「${id}」…`, success: (answer, id) => `${id}: ${answer}` }),
    );
    expect(result.current.busy).toBe(false);

    let run!: Promise<void>;
    act(() => {
      run = result.current.run('m1');
    });
    expect(action).toHaveBeenCalledWith('m1');
    expect(result.current.busy).toBe(true);
    expect(shown.loading).toHaveBeenCalledWith('正在测试「m1」…', 0);
    expect(shown.success).not.toHaveBeenCalled();

    await act(async () => {
      call.resolve('连接正常');
      await run;
    });
    expect(result.current.busy).toBe(false);
    expect(shown.success.mock.calls).toEqual([['m1: 连接正常']]);
    expect(closeLoading).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a fixed text', '已删除', ['已删除']],
    ['a text from the answer', (answer: number) => `共 ${answer} 条`, ['共 3 条']],
    ['nothing for this answer', () => undefined, []],
    ['no success option', undefined, []],
  ])('shows %s on success', async (_, success, texts) => {
    const { result } = renderHook(() => useAction(() => Promise.resolve(3), { success }));
    await act(() => result.current.run());
    expect(shown.success.mock.calls).toEqual(texts.map((text) => [text]));
  });

  it('shows a failure once and never rejects; the progress closes and nothing reads as success', async () => {
    const failure = new CommandFailure('delete_store', { code: 'DATABASE', message: '数据库错误' });
    const { result } = renderHook(() => useAction(() => Promise.reject(failure), { progress: '处理中', success: '已删除' }));

    await act(() => expect(result.current.run()).resolves.toBeUndefined());
    expect(shown.error.mock.calls).toEqual([['数据库错误']]);
    expect(shown.success).not.toHaveBeenCalled();
    expect(closeLoading).toHaveBeenCalledTimes(1);
    expect(result.current.busy).toBe(false);

    // A failure the command wrapper has shown already is not shown again.
    failure.shown = true;
    shown.error.mockClear();
    await act(() => result.current.run());
    expect(shown.error).not.toHaveBeenCalled();
  });

  it('leaves the failure display to the caller when asked', async () => {
    const failure = vi.fn();
    const { result } = renderHook(() => useAction(() => Promise.reject(new Error('生成失败')), { failure }));
    await act(() => result.current.run());
    expect(failure).toHaveBeenCalledWith(new Error('生成失败'));
    expect(shown.error).not.toHaveBeenCalled();
  });

  it('stays busy until the last of several runs ends', async () => {
    const first = deferred<void>();
    const second = deferred<void>();
    const calls = [first, second];
    const { result } = renderHook(() => useAction(() => calls.shift()!.promise));
    let runs: Promise<void>[] = [];
    act(() => {
      runs = [result.current.run(), result.current.run()];
    });
    await act(async () => {
      first.resolve();
      await runs[0];
    });
    expect(result.current.busy).toBe(true);
    await act(async () => {
      second.reject(new Error('x'));
      await runs[1];
    });
    expect(result.current.busy).toBe(false);
  });
});
