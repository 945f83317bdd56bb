// Page logic of the monitor page: alert types, severities and statuses, the
// list's arguments and texts, and the context-menu entries of an alert.
import { checkpoint, finish, type SlicedTask } from '../../lib/slices';
import { storeArg } from '../../lib/stores';
import type { MonitorAlert } from '../../services/records/monitor';
import type { Store } from '../../services/types';

export type AlertType = 'hijack' | 'account_health' | 'suppressed' | 'competitor' | 'price';
export type Tone = 'danger' | 'warning' | 'accent';

export interface AlertTypeView {
  type: AlertType;
  label: string;
  tone: Tone;
}

// In card order.
export const ALERT_TYPES: readonly AlertTypeView[] = [
  { type: 'hijack', label: '跟卖', tone: 'danger' },
  { type: 'account_health', label: '账户健康', tone: 'warning' },
  { type: 'suppressed', label: 'Listing 压制', tone: 'danger' },
  { type: 'competitor', label: '竞品降价', tone: 'accent' },
  { type: 'price', label: '价格', tone: 'accent' },
];

// A type outside the list is shown as a price alert.
export function alertTypeView(alertType: string): AlertTypeView {
  return ALERT_TYPES.find((view) => view.type === alertType) ?? ALERT_TYPES[4];
}

export function countByType(alerts: readonly Pick<MonitorAlert, 'alertType'>[]): Record<AlertType, number> {
  return finish(countByTypeTask(alerts));
}

export function* countByTypeTask(alerts: readonly Pick<MonitorAlert, 'alertType'>[]): SlicedTask<Record<AlertType, number>> {
  const counts: Record<AlertType, number> = { hijack: 0, account_health: 0, suppressed: 0, competitor: 0, price: 0 };
  for (let index = 0; index < alerts.length; index += 1) {
    counts[alertTypeView(alerts[index].alertType).type] += 1;
    if (checkpoint(index)) yield;
  }
  return counts;
}

export interface SeverityView {
  text: string;
  color: string;
}

const SEVERITIES: Record<string, SeverityView> = {
  critical: { text: '高', color: 'error' },
  warning: { text: '中', color: 'warning' },
  info: { text: '低', color: 'blue' },
};

// A severity outside the list is shown as "info".
export function severityView(severity: string): SeverityView {
  return Object.hasOwn(SEVERITIES, severity) ? SEVERITIES[severity] : SEVERITIES.info;
}

export function isOpen(alert: Pick<MonitorAlert, 'status'>): boolean {
  return alert.status === 'open';
}

export function alertStatusText(status: string): string {
  if (status === 'resolved') return '已解决';
  if (status === 'acknowledged') return '处理中';
  return status;
}

export type StatusFilter = 'all' | 'open';

export const STATUS_FILTERS: { value: StatusFilter; label: string }[] = [
  { value: 'all', label: '全部' },
  { value: 'open', label: '未处理' },
];

// The arguments of `list_alerts` for the page's store choice and filter.
export function listArgs(storeChoice: string, filter: StatusFilter): { storeId?: string; status?: string } {
  return {
    storeId: storeArg(storeChoice),
    status: filter === 'open' ? 'open' : undefined,
  };
}

export function alertStoreLabel(storeId: string, stores: readonly Pick<Store, 'id' | 'displayName' | 'countryCode'>[]): string {
  const store = stores.find((candidate) => candidate.id === storeId);
  return store ? `${store.displayName} · ${store.countryCode}` : storeId;
}

// The line under an alert's title: store, ASIN when present, detection time.
export function alertSubline(
  alert: Pick<MonitorAlert, 'storeId' | 'asin' | 'detectedAt'>,
  stores: readonly Pick<Store, 'id' | 'displayName' | 'countryCode'>[],
): string {
  const parts = [alertStoreLabel(alert.storeId, stores)];
  if (alert.asin) parts.push(alert.asin);
  parts.push(alert.detectedAt);
  return parts.join(' · ');
}

export type MenuEntry = { key: string; label: string } | { type: 'divider' };

export function alertMenu(alert: Pick<MonitorAlert, 'status' | 'asin'>): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (isOpen(alert)) entries.push({ key: 'open-case', label: '处理（开案）' }, { type: 'divider' });
  entries.push({ key: 'copy-title', label: '复制标题' });
  if (alert.asin)
    entries.push({ key: 'copy-asin', label: '复制 ASIN' }, { type: 'divider' }, { key: 'open-amazon', label: '在亚马逊查看' });
  return entries;
}
