// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import type { MessageInstance } from 'antd/es/message/interface';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from './deferred';
import { setToastApi } from './toast';
import { useReload, type Loader, type LoadOptions } from './useReload';

// A loader whose every call waits until the test settles it.
function pendingLoader<T, R = never>() {
  const calls: { options: LoadOptions<R>; answer: ReturnType<typeof deferred<T>> }[] = [];
  const load: Loader<T, R> = (options) => {
    const answer = deferred<T>();
    calls.push({ options, answer });
    return answer.promise;
  };
  return { load, calls };
}

const shownError = vi.fn();

beforeEach(() => {
  shownError.mockReset();
  setToastApi({ error: shownError } as unknown as MessageInstance);
});

describe('useReload', () => {
  it('aborts the signal of a request once a newer one takes its place or the page goes away, never of one that answered', async () => {
    const first = pendingLoader<string>();
    const second = pendingLoader<string>();
    const { result, rerender, unmount } = renderHook(({ load }) => useReload('', load), {
      initialProps: { load: first.load },
    });
    await act(async () => first.calls[0].answer.resolve('一'));
    act(() => result.current.reload());
    expect(first.calls[0].options.signal.aborted).toBe(false);
    act(() => result.current.reload());
    expect(first.calls[1].options.signal.aborted).toBe(true);
    expect(first.calls[2].options.signal.aborted).toBe(false);

    rerender({ load: second.load });
    expect(first.calls[2].options.signal.aborted).toBe(true);
    unmount();
    expect(second.calls[0].options.signal.aborted).toBe(true);
  });

  it('keeps the latest request of one loader when an earlier one answers last', async () => {
    const { load, calls } = pendingLoader<string>();
    const { result } = renderHook(() => useReload('', load));
    act(() => result.current.reload());
    expect(calls).toHaveLength(2);

    await act(async () => calls[1].answer.resolve('新'));
    await act(async () => calls[0].answer.resolve('旧'));
    expect(result.current.data).toBe('新');
    expect(result.current.loading).toBe(false);
  });

  it("keeps the new loader's answer when the old loader answers after it, and does not count the old one", async () => {
    const first = pendingLoader<string>();
    const second = pendingLoader<string>();
    const { result, rerender } = renderHook(({ load }) => useReload('', load), { initialProps: { load: first.load } });
    rerender({ load: second.load });

    await act(async () => first.calls[0].answer.resolve('旧店铺'));
    expect(result.current).toMatchObject({ data: '', answered: false, loading: true });
    await act(async () => second.calls[0].answer.resolve('新店铺'));
    expect(result.current).toMatchObject({ data: '新店铺', answered: true, settled: true, loading: false });
  });

  it('shows the failure of the latest request only, once, and keeps the data the loader had', async () => {
    const { load, calls } = pendingLoader<string>();
    const { result } = renderHook(() => useReload('', load));
    await act(async () => calls[0].answer.resolve('一'));
    act(() => result.current.reload());
    act(() => result.current.reload());

    await act(async () => calls[1].answer.reject('旧的失败'));
    expect(shownError).not.toHaveBeenCalled();
    await act(async () => calls[2].answer.reject({ code: 'DATABASE', message: '数据库错误' }));
    expect(shownError.mock.calls).toEqual([['数据库错误']]);
    expect(result.current).toMatchObject({ data: '一', answered: true, settled: true, loading: false });
  });

  it('hands the loader quiet options and keeps early records of the latest request up to the count', async () => {
    const { load, calls } = pendingLoader<number[], number>();
    const { result } = renderHook(() => useReload<number[], number>([], load, { earlyCount: 3 }));
    expect(calls[0].options.quiet).toBe(true);

    act(() => calls[0].options.onRecords([1, 2]));
    act(() => calls[0].options.onRecords([3, 4]));
    expect(result.current.early).toEqual([1, 2, 3]);

    act(() => result.current.reload());
    expect(result.current.early).toEqual([]);
    // A piece of the earlier request no longer counts.
    act(() => calls[0].options.onRecords([9]));
    act(() => calls[1].options.onRecords([5]));
    expect(result.current.early).toEqual([5]);
  });

  it('loads nothing without a loader and is then not busy', () => {
    const { result } = renderHook(() => useReload('空', undefined));
    expect(result.current).toMatchObject({ data: '空', answered: false, settled: false, loading: false });
  });
});
