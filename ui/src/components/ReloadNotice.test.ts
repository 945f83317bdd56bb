// @vitest-environment happy-dom
import { renderHook, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// A fresh page: the shell's kept answer and the shown mark start anew.
async function freshPage(native: unknown) {
  vi.resetModules();
  Object.assign(window, { __ORVANTA__: native });
  return import('./useReloadNotice');
}

function notificationApi() {
  return { warning: vi.fn() };
}

afterEach(() => {
  delete window.__ORVANTA__;
});

describe('useReloadNotice', () => {
  it('shows the notice once, to stay, when the page was loaded anew after its process ended', async () => {
    // As the native side answers: true to the first ask only.
    let due = true;
    const takeReloadNotice = vi.fn(() => {
      const answer = due;
      due = false;
      return Promise.resolve(answer);
    });
    const { useReloadNotice } = await freshPage({ takeReloadNotice });
    const first = notificationApi();
    // Strict mode mounts twice; a second ask would be answered false.
    const { rerender } = renderHook(({ api }) => useReloadNotice(api), {
      initialProps: { api: first },
      wrapper: StrictMode,
    });
    await waitFor(() => expect(first.warning).toHaveBeenCalled());
    expect(first.warning.mock.calls).toEqual([
      [
        {
          key: 'page-reloaded',
          title: '页面已重新加载',
          description:
            '显示页面的进程意外结束，页面已重新加载：尚未保存的输入已丢失。最后一次操作可能已经完成，请先核对结果，再决定是否重做。',
          placement: 'bottomRight',
          duration: 0,
        },
      ],
    ]);
    expect(takeReloadNotice).toHaveBeenCalledTimes(1);

    // A new notification instance (a theme change) does not bring it back once closed.
    const second = notificationApi();
    rerender({ api: second });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(second.warning).not.toHaveBeenCalled();
    expect(first.warning).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a first load or a reload by hand', { takeReloadNotice: () => Promise.resolve(false) }],
    ['a refused ask', { takeReloadNotice: () => Promise.reject('IPC message refused') }],
    ['no bridge (a page outside the window)', undefined],
  ])('shows nothing after %s', async (_, native) => {
    const { useReloadNotice } = await freshPage(native);
    const api = notificationApi();
    renderHook(() => useReloadNotice(api), { wrapper: StrictMode });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(api.warning).not.toHaveBeenCalled();
  });
});
