// Store labels, choices and the status vocabulary shared by the pages.
import type { Marketplace, Store } from '../services/types';

export function storeLabel(store: Pick<Store, 'displayName' | 'countryCode'>): string {
  return `${store.displayName}（${store.countryCode}）`;
}

export const ALL_STORES = 'all';

// The stores not soft-deleted, in their order.
export function liveStores<T extends Pick<Store, 'deletedAt'>>(stores: readonly T[]): T[] {
  return stores.filter((store) => !store.deletedAt);
}

// The storeId argument of a store choice: none for "all stores".
export function storeArg(choice: string): string | undefined {
  return choice === ALL_STORES ? undefined : choice;
}

export function storeChoices(stores: readonly Store[], withAll = true): { value: string; label: string }[] {
  const options = stores.map((store) => ({ value: store.id, label: storeLabel(store) }));
  return withAll ? [{ value: ALL_STORES, label: '全部店铺' }, ...options] : options;
}

export function marketplaceLabel(m: Marketplace): string {
  return `${m.countryCode} · ${m.name}（${m.region}/${m.currency}）`;
}

type Tone = 'success' | 'warning' | 'error' | 'default';

export interface StatusView {
  health: { text: string; color: string };
  dashboardTag: { text: string; tone: Tone };
  centerTag: { text: string; tone: Tone };
}

const KNOWN: Record<string, StatusView> = {
  active: {
    health: { text: '良好', color: 'var(--success-text)' },
    dashboardTag: { text: '正常', tone: 'success' },
    centerTag: { text: '已授权', tone: 'success' },
  },
  paused: {
    health: { text: '注意', color: 'var(--warning-text)' },
    dashboardTag: { text: '暂停', tone: 'warning' },
    centerTag: { text: '已暂停', tone: 'warning' },
  },
  error: {
    health: { text: '异常', color: 'var(--danger-text)' },
    dashboardTag: { text: '异常', tone: 'error' },
    centerTag: { text: '授权异常', tone: 'error' },
  },
  revoked: {
    health: { text: '失效', color: 'var(--text-muted)' },
    dashboardTag: { text: '已撤销', tone: 'default' },
    centerTag: { text: '已撤销', tone: 'default' },
  },
};

export function storeStatus(status: string): StatusView {
  const known = Object.hasOwn(KNOWN, status) ? KNOWN[status] : undefined;
  if (known) return known;
  return { ...KNOWN.revoked, centerTag: { text: status, tone: 'default' } };
}

export const STATUS_OPTIONS = [
  { value: 'active', label: '已授权' },
  { value: 'paused', label: '已暂停' },
  { value: 'error', label: '授权异常' },
  { value: 'revoked', label: '已撤销' },
];

// Stores whose name or seller name holds the trimmed search text, ignoring case.
export function filterStores(stores: readonly Store[], search: string): Store[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...stores];
  return stores.filter(
    (store) => store.displayName.toLowerCase().includes(needle) || store.sellerName.toLowerCase().includes(needle),
  );
}
