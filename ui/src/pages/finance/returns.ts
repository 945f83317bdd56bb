// Figures and the reason ranking of the returns page.
import { sumByCurrency, type CurrencyAmount } from '../../lib/currency';
import { checkpoint, finish, type SlicedTask } from '../../lib/slices';
import type { ReturnRecord, ReturnStats } from '../../services/records/finance';
import { sumOf } from './common';

export const REASON_LABELS: Readonly<Record<string, string>> = {
  not_as_described: '尺寸/描述不符',
  defective: '质量问题',
  no_longer_needed: '不再需要',
  ordered_by_mistake: '误买/买错',
  other: '其他',
};

// A missing reason counts as "other"; an unknown one shows as its raw text.
export function reasonKey(reason: string | null | undefined): string {
  return reason ?? 'other';
}

export function reasonLabel(reason: string): string {
  return Object.hasOwn(REASON_LABELS, reason) ? REASON_LABELS[reason] : reason;
}

export interface ReturnFigures {
  returnRate: string;
  refundLoss: number;
  sellable: string;
  unsellable: string;
}

export function returnFigures(stats: readonly ReturnStats[]): ReturnFigures {
  return finish(returnFiguresTask(stats));
}

export function* returnFiguresTask(stats: readonly ReturnStats[]): SlicedTask<ReturnFigures> {
  let returned = 0;
  let sold = 0;
  let sellable = 0;
  let unsellable = 0;
  let refunds = 0;
  for (let index = 0; index < stats.length; index += 1) {
    const row = stats[index];
    returned += row.totalQuantity;
    sold += row.unitsSold;
    sellable += row.sellable;
    unsellable += row.unsellable;
    refunds += row.refundLoss;
    if (checkpoint(index)) yield;
  }
  const units = sellable + unsellable;
  const sellablePct = units === 0 ? null : Math.round((sellable / units) * 100);
  return {
    returnRate: `${(sold > 0 ? (returned / sold) * 100 : 0).toFixed(1)}%`,
    refundLoss: refunds,
    sellable: sellablePct === null ? '—' : `${sellablePct}%`,
    unsellable: sellablePct === null ? '—' : `${100 - sellablePct}%`,
  };
}

// The SKU a return record is counted under in the per-SKU statistics.
function statsKey(record: Pick<ReturnRecord, 'sku'>): string {
  return record.sku ?? 'UNKNOWN';
}

export interface RefundLoss {
  // All records' refunds, per currency.
  total: CurrencyAmount[];
  // Each SKU's refunds, per currency (one SKU may be sold in stores of several currencies).
  bySku: Map<string, CurrencyAmount[]>;
}

// Refunds summed per store, in all and per SKU (the stores' currencies are applied afterwards).
export interface RefundSums {
  byStore: Map<string, number>;
  bySku: Map<string, Map<string, number>>;
}

function add(sums: Map<string, number>, storeId: string, amount: number) {
  sums.set(storeId, (sums.get(storeId) ?? 0) + amount);
}

export function* refundSumsTask(records: readonly ReturnRecord[]): SlicedTask<RefundSums> {
  const sums: RefundSums = { byStore: new Map(), bySku: new Map() };
  for (let index = 0; index < records.length; index += 1) {
    const record = records[index];
    add(sums.byStore, record.storeId, record.refundAmount);
    const key = statsKey(record);
    let sku = sums.bySku.get(key);
    if (!sku) {
      sku = new Map();
      sums.bySku.set(key, sku);
    }
    add(sku, record.storeId, record.refundAmount);
    if (checkpoint(index)) yield;
  }
  return sums;
}

// Store sums as sums per currency (`currencyOf` gives a store's currency).
export function perCurrency(byStore: ReadonlyMap<string, number>, currencyOf: (storeId: string) => string): CurrencyAmount[] {
  return sumByCurrency([...byStore], ([storeId]) => currencyOf(storeId), ([, amount]) => amount);
}

// Refund losses per currency: the statistics add refunds of every store into one number.
export function refundLoss(records: readonly ReturnRecord[], currencyOf: (storeId: string) => string): RefundLoss {
  const sums = finish(refundSumsTask(records));
  return {
    total: perCurrency(sums.byStore, currencyOf),
    bySku: new Map([...sums.bySku].map(([sku, byStore]) => [sku, perCurrency(byStore, currencyOf)])),
  };
}

export interface ReasonShare {
  reason: string;
  label: string;
  percent: number;
}

// Quantities summed per reason, as rounded shares of all returned units;
// the five largest, largest first (equal shares keep their first appearance).
export function topReasons(records: readonly ReturnRecord[], limit = 5): ReasonShare[] {
  return finish(topReasonsTask(records, limit));
}

export function* topReasonsTask(records: readonly ReturnRecord[], limit = 5): SlicedTask<ReasonShare[]> {
  const totals = new Map<string, number>();
  for (let index = 0; index < records.length; index += 1) {
    const record = records[index];
    const key = reasonKey(record.reason);
    totals.set(key, (totals.get(key) ?? 0) + record.quantity);
    if (checkpoint(index)) yield;
  }
  const all = sumOf([...totals.values()], (quantity) => quantity);
  return [...totals]
    .map(([reason, quantity]) => ({ reason, quantity }))
    .sort((a, b) => b.quantity - a.quantity)
    .slice(0, limit)
    .map(({ reason, quantity }) => ({
      reason,
      label: reasonLabel(reason),
      percent: all > 0 ? Math.round((quantity / all) * 100) : 0,
    }));
}

export type RateTone = 'danger' | 'success';

export function rateTone(row: Pick<ReturnStats, 'returnRate' | 'isAbnormal'>): RateTone | undefined {
  if (row.isAbnormal) return 'danger';
  if (row.returnRate !== null && row.returnRate < 0.03) return 'success';
  return undefined;
}
