import type { MessageInstance } from 'antd/es/message/interface';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setToastApi } from '../lib/toast';
import { openExternal, openProductPage } from './ExternalLink';

const invoke = vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(() => Promise.resolve(null));
const shown = { warning: vi.fn(), error: vi.fn() };
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  invoke.mockClear();
  shown.warning.mockReset();
  shown.error.mockReset();
  vi.stubGlobal('window', { __ORVANTA__: { invoke } });
  setToastApi(shown as unknown as MessageInstance);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('opening pages outside the program', () => {
  it("opens a record's product page on its store's storefront", async () => {
    openProductPage('B0X 1', 's-de', [{ id: 's-de', countryCode: 'DE' }]);
    await settle();
    expect(invoke.mock.calls).toEqual([['plugin:opener|open_url', { url: 'https://www.amazon.de/dp/B0X%201' }]]);
    expect(shown.error).not.toHaveBeenCalled();
  });

  it.each([
    ['a link: a warning with the hint', () => openExternal('https://example.test'), 'warning', '无法打开链接，请手动复制到浏览器'],
    ['a product page: an error', () => openProductPage('B0X', undefined, []), 'error', '无法打开链接'],
    [
      'a caller with its own text: that text as an error',
      () => openProductPage('B0X', undefined, [], '无法打开链接，请手动复制 ASIN 到浏览器'),
      'error',
      '无法打开链接，请手动复制 ASIN 到浏览器',
    ],
  ] as const)('says when the launcher fails, for %s', async (_, open, kind, text) => {
    invoke.mockRejectedValueOnce('no handler');
    open();
    await settle();
    expect(shown[kind].mock.calls).toEqual([[text]]);
  });
});
