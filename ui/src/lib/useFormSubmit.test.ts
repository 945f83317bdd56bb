// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import type { FormInstance } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setToastApi } from './toast';
import { useFormSubmit } from './useFormSubmit';

interface Values {
  name: string;
}

// The two parts of the kit's form the submit uses.
function fakeForm(validate: () => Promise<Values>) {
  const form = { validateFields: vi.fn(validate), scrollToField: vi.fn() };
  return { form, instance: form as unknown as FormInstance<Values> };
}

const shown = { success: vi.fn(), error: vi.fn() };

beforeEach(() => {
  shown.success.mockReset();
  shown.error.mockReset();
  setToastApi(shown as unknown as MessageInstance);
});

describe('useFormSubmit', () => {
  it('sends nothing when a check fails and brings the first field in error into view with the focus', async () => {
    const { form, instance } = fakeForm(() =>
      Promise.reject({ errorFields: [{ name: ['capabilities'] }, { name: ['name'] }], values: {} }),
    );
    const action = vi.fn(() => Promise.resolve());
    const { result } = renderHook(() => useFormSubmit(instance, action));

    await act(() => result.current.submit());
    expect(action).not.toHaveBeenCalled();
    expect(form.scrollToField.mock.calls).toEqual([[['capabilities'], { block: 'center', focus: true }]]);
    expect(result.current.saving).toBe(false);
    expect(shown.error).not.toHaveBeenCalled();
  });

  it('runs the action with the checked values while saving is on, then shows its success text', async () => {
    const { instance } = fakeForm(() => Promise.resolve({ name: '华东' }));
    let finish!: () => void;
    const action = vi.fn<(values: Values) => Promise<void>>(() => new Promise<void>((resolve) => (finish = resolve)));
    const { result } = renderHook(() => useFormSubmit(instance, action, { success: '已新建分组' }));

    let submitting!: Promise<void>;
    await act(async () => {
      submitting = result.current.submit();
      await Promise.resolve();
    });
    expect(action).toHaveBeenCalledWith({ name: '华东' });
    expect(result.current.saving).toBe(true);

    await act(async () => {
      finish();
      await submitting;
    });
    expect(result.current.saving).toBe(false);
    expect(shown.success.mock.calls).toEqual([['已新建分组']]);
  });

  it('shows a failed save as an error toast and settles without rejecting', async () => {
    const { instance } = fakeForm(() => Promise.resolve({ name: '华东' }));
    const { result } = renderHook(() =>
      useFormSubmit(instance, () => Promise.reject({ code: 'INVALID_INPUT', message: '参数无效: 名称' }), { success: '已新建分组' }),
    );

    await act(() => expect(result.current.submit()).resolves.toBeUndefined());
    expect(shown.error.mock.calls).toEqual([['参数无效: 名称']]);
    expect(shown.success).not.toHaveBeenCalled();
    expect(result.current.saving).toBe(false);
  });
});
