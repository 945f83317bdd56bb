// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useDialogSubmit, type Submit } from './FormDialog';

// A submit whose end the test decides.
function pendingSubmits() {
  const ends: (() => void)[] = [];
  const submit = vi.fn(() => new Promise<void>((resolve) => ends.push(resolve)));
  return { submit, end: (index: number) => act(async () => ends[index]()) };
}

function render(onSubmit: Submit, open = true, blocked = false) {
  return renderHook((props: { open: boolean; blocked: boolean }) => useDialogSubmit(props.open, props.blocked, onSubmit), {
    initialProps: { open, blocked },
  });
}

describe('useDialogSubmit', () => {
  it('submits once while a submit is under way, and again once it has ended with the dialog still open', async () => {
    const { submit, end } = pendingSubmits();
    const { result } = render(submit);
    act(() => {
      result.current();
      result.current();
    });
    expect(submit).toHaveBeenCalledTimes(1);
    // A save that failed leaves the dialog open: it can be tried again.
    await end(0);
    act(() => result.current());
    expect(submit).toHaveBeenCalledTimes(2);
  });

  it('submits nothing once the dialog is closing, even through a handler made while it was open', async () => {
    const { submit, end } = pendingSubmits();
    const { result, rerender } = render(submit);
    // What the kit keeps drawn while the dialog leaves holds the first handler.
    const kept = result.current;
    act(() => kept());
    rerender({ open: false, blocked: false });
    await end(0);
    act(() => kept());
    act(() => result.current());
    expect(submit).toHaveBeenCalledTimes(1);

    // Closed by Escape or "取消", with nothing under way.
    const cancelled = vi.fn();
    const second = render(cancelled);
    const handler = second.result.current;
    second.rerender({ open: false, blocked: false });
    act(() => handler());
    expect(cancelled).not.toHaveBeenCalled();
  });

  it('submits nothing while its OK is busy or off, and a submit stopped by its checks leaves the next free', () => {
    const stopped = vi.fn(() => undefined);
    const { result, rerender } = render(stopped, true, true);
    act(() => result.current());
    expect(stopped).not.toHaveBeenCalled();
    rerender({ open: true, blocked: false });
    act(() => {
      result.current();
      result.current();
    });
    expect(stopped).toHaveBeenCalledTimes(2);
  });
});
