import { describe, expect, it } from 'vitest';
import { freshnessView } from './freshness';
import type { SyncFreshness } from '../services/types';

const base: SyncFreshness = {
  jobType: 'orders',
  status: 'never',
  lastRunAt: null,
  windowStart: null,
  windowEnd: null,
  lastError: null,
  attempts: 0,
};

describe('freshnessView', () => {
  it.each([
    [{ status: 'success', lastRunAt: '2026-06-01 10:00:00' }, 'success', '最后同步 2026-06-01 10:00:00', true],
    [{ status: 'success' }, 'success', '最后同步 —', true],
    [{ status: 'running' }, 'accent', '同步中…', false],
    [{ status: 'failed', attempts: 3 }, 'danger', '同步失败 · 已重试 3 次', false],
    [{ status: 'failed' }, 'danger', '同步失败', false],
    [{ status: 'pending' }, 'warning', '待同步', false],
    [{ status: 'never' }, 'muted', '未同步（接入店铺后开始拉取）', false],
    [{ status: 'weird' }, 'muted', '未同步（接入店铺后开始拉取）', false],
  ] as [Partial<SyncFreshness>, string, string, boolean][])('%o', (change, tone, text, usable) => {
    const view = freshnessView({ ...base, ...change });
    expect([view.tone, view.text, view.usable]).toEqual([tone, text, usable]);
  });

  it('treats a failed call as never synced', () => {
    expect(freshnessView(undefined)).toMatchObject({ tone: 'muted', usable: false });
  });

  it('adds the window only when both ends are present, and the error as tooltip', () => {
    expect(freshnessView({ ...base, windowStart: 'a', windowEnd: 'b', lastError: 'boom' })).toMatchObject({
      window: '覆盖 a ~ b',
      tooltip: 'boom',
    });
    expect(freshnessView({ ...base, windowStart: 'a' }).window).toBeUndefined();
  });
});
