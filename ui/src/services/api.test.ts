import type { MessageInstance } from 'antd/es/message/interface';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setToastApi, toast } from '../lib/toast';
import { compact, configApi, productApi, storeApi } from './api';
import { CommandFailure, errorMessage } from './errors';

describe('compact', () => {
  it('leaves out keys whose value is undefined and keeps null, empty and false', () => {
    expect(compact({ a: undefined, b: null, c: '', d: false, e: 0 })).toEqual({ b: null, c: '', d: false, e: 0 });
    expect(Object.keys(compact({ groupId: undefined }))).toEqual([]);
  });
});

describe('command failures', () => {
  let answer: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
  const invoke = vi.fn((cmd: string, args?: Record<string, unknown>) => answer(cmd, args));
  const shown = vi.fn();

  beforeEach(() => {
    invoke.mockClear();
    shown.mockClear();
    vi.stubGlobal('window', { __ORVANTA__: { invoke } });
    setToastApi({ error: shown } as unknown as MessageInstance);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it.each([
    ['a payload object', { code: 'NOT_FOUND', message: "未找到: 配置项 'x' 不存在" }],
    ['a shell text', 'invalid args `key` for command `get_config`: missing'],
    ['a payload as JSON text', '{"code":"INVALID_INPUT","message":"参数无效: 名称"}'],
    ['an empty text', ''],
    ['no payload at all', { message: 'x' }],
  ])('shows %s once, with the text it always had, and rejects with the failure', async (_, rejection) => {
    answer = () => Promise.reject(rejection);
    const failure = await configApi.get('x').catch((error: unknown) => error);

    expect(failure).toBeInstanceOf(CommandFailure);
    expect(failure).toMatchObject({ command: 'get_config', rejection });
    expect(errorMessage(failure)).toBe(errorMessage(rejection));
    expect(shown.mock.calls).toEqual([[errorMessage(rejection)]]);
    // A caller still passing it on to the toast adds nothing.
    toast.failure(failure);
    expect(shown).toHaveBeenCalledTimes(1);
  });

  it('leaves a quiet call to its caller, who can still show it once', async () => {
    answer = () => Promise.reject({ code: 'DATABASE', message: '数据库错误' });
    const failure = await Promise.all([storeApi.list(undefined, { quiet: true }), storeApi.listGroups({ quiet: true })]).catch(
      (e: unknown) => e,
    );

    expect(failure).toMatchObject({ command: 'list_stores', code: 'DATABASE', message: '数据库错误' });
    expect(shown).not.toHaveBeenCalled();
    toast.failure(failure);
    toast.failure(failure);
    expect(shown.mock.calls).toEqual([['数据库错误']]);
    // Quiet belongs to the call that asked for it.
    await storeApi.list().catch(() => undefined);
    expect(shown).toHaveBeenCalledTimes(2);
  });

  it('keeps a call quiet wherever it starts: after an await, or as a list with early records', async () => {
    answer = () => Promise.reject({ code: 'DATABASE', message: '数据库错误' });
    const onRecords = vi.fn();
    const later = async () => {
      await Promise.resolve();
      return configApi.get('x', { quiet: true });
    };
    await later().catch(() => undefined);
    await productApi.list('s1', { quiet: true, onRecords }).catch(() => undefined);

    expect(shown).not.toHaveBeenCalled();
    expect(invoke.mock.calls.at(-1)).toEqual(['list_products', { storeId: 's1' }, { onRecords }]);
  });

  it('passes answers through and shows failures of shell calls every time', async () => {
    answer = (cmd, args) => Promise.resolve({ cmd, args });
    await expect(storeApi.list(undefined)).resolves.toEqual({ cmd: 'list_stores', args: {} });
    expect(shown).not.toHaveBeenCalled();

    toast.failure('无法打开');
    toast.failure('无法打开');
    expect(shown).toHaveBeenCalledTimes(2);
  });

  it('shows the missing bridge outside the program window', async () => {
    vi.stubGlobal('window', {});
    await expect(configApi.getAll()).rejects.toMatchObject({ code: 'UNKNOWN', message: expect.stringContaining('原生桥不可用') });
    expect(shown).toHaveBeenCalledTimes(1);
  });
});
