// How a synchronisation job's state reads on the dashboard.
import type { SyncFreshness } from '../services/types';

export type FreshnessTone = 'success' | 'accent' | 'danger' | 'warning' | 'muted';

export interface FreshnessView {
  tone: FreshnessTone;
  text: string;
  usable: boolean;
  window?: string;
  tooltip?: string;
}

export function freshnessView(fresh: SyncFreshness | undefined): FreshnessView {
  let view: FreshnessView;
  switch (fresh?.status) {
    case 'success':
      view = { tone: 'success', text: `最后同步 ${fresh.lastRunAt ?? '—'}`, usable: true };
      break;
    case 'running':
      view = { tone: 'accent', text: '同步中…', usable: false };
      break;
    case 'failed':
      view = {
        tone: 'danger',
        text: fresh.attempts > 0 ? `同步失败 · 已重试 ${fresh.attempts} 次` : '同步失败',
        usable: false,
      };
      break;
    case 'pending':
      view = { tone: 'warning', text: '待同步', usable: false };
      break;
    default:
      view = { tone: 'muted', text: '未同步（接入店铺后开始拉取）', usable: false };
  }
  if (fresh?.windowStart && fresh.windowEnd) view.window = `覆盖 ${fresh.windowStart} ~ ${fresh.windowEnd}`;
  if (fresh?.lastError) view.tooltip = fresh.lastError;
  return view;
}
