// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createElement, StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
// The kit is loaded once, with the file: the fresh pages below load anew
// only the project's own modules.
import 'antd';

const TITLE = '页面已重新加载';
const DESCRIPTION =
  '显示页面的进程意外结束，页面已重新加载：尚未保存的输入已丢失。最后一次操作可能已经完成，请先核对结果，再决定是否重做。';

// A fresh page: the shell's kept answer and the closed mark start anew.
async function freshPage(native: unknown) {
  vi.resetModules();
  Object.assign(window, { __ORVANTA__: native });
  const { ReloadNotice } = await import('./ReloadNotice');
  // Strict mode mounts twice; a second ask would be answered false.
  return () => render(createElement(StrictMode, null, createElement(ReloadNotice)));
}

// Lets the page's pending answers arrive.
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => {
  cleanup();
  delete window.__ORVANTA__;
});

describe('ReloadNotice', () => {
  it('shows a closable warning banner when the page was loaded anew after its process ended, until closed, once', async () => {
    // As the native side answers: true to the first ask only.
    let due = true;
    const takeReloadNotice = vi.fn(() => {
      const answer = due;
      due = false;
      return Promise.resolve(answer);
    });
    const mount = await freshPage({ takeReloadNotice });
    const first = mount();
    const banner = await screen.findByRole('alert');
    expect(banner.classList).toContain('ant-alert-warning');
    expect(banner.querySelector('.ant-alert-icon')).not.toBeNull();
    expect(banner.querySelector('.ant-alert-title')?.textContent).toBe(TITLE);
    expect(banner.querySelector('.ant-alert-description')?.textContent).toBe(DESCRIPTION);
    expect(takeReloadNotice).toHaveBeenCalledTimes(1);

    // Not closed yet, it stays with a later mount of the frame.
    first.unmount();
    const second = mount();
    await screen.findByRole('alert');

    fireEvent.click(screen.getByRole('button', { name: '关闭提示' }));
    second.unmount();
    // Closed, it does not come back.
    mount();
    await settle();
    expect(screen.queryByText(TITLE)).toBeNull();
    expect(takeReloadNotice).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a first load or a reload by hand', { takeReloadNotice: () => Promise.resolve(false) }],
    ['a refused ask', { takeReloadNotice: () => Promise.reject('IPC message refused') }],
    ['no bridge (a page outside the window)', undefined],
  ])('shows nothing after %s', async (_, native) => {
    const mount = await freshPage(native);
    mount();
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
