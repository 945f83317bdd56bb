// Figures and the reason ranking of the returns page.
import { sumByCurrency, type CurrencyAmount } from '../../lib/currency';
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
  const returned = sumOf(stats, (row) => row.totalQuantity);
  const sold = sumOf(stats, (row) => row.unitsSold);
  const sellable = sumOf(stats, (row) => row.sellable);
  const unsellable = sumOf(stats, (row) => row.unsellable);
  const units = sellable + unsellable;
  const sellablePct = units === 0 ? null : Math.round((sellable / units) * 100);
  return {
    returnRate: `${(sold > 0 ? (returned / sold) * 100 : 0).toFixed(1)}%`,
    refundLoss: sumOf(stats, (row) => row.refundLoss),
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

// Refund losses per currency (`currencyOf` gives a record's store currency):
// the statistics add refunds of every store into one number.
export function refundLoss(records: readonly ReturnRecord[], currencyOf: (storeId: string) => string): RefundLoss {
  const currency = (record: ReturnRecord) => currencyOf(record.storeId);
  const amount = (record: ReturnRecord) => record.refundAmount;
  const perSku = new Map<string, ReturnRecord[]>();
  for (const record of records) {
    const list = perSku.get(statsKey(record));
    if (list) list.push(record);
    else perSku.set(statsKey(record), [record]);
  }
  return {
    total: sumByCurrency(records, currency, amount),
    bySku: new Map([...perSku].map(([sku, list]) => [sku, sumByCurrency(list, currency, amount)])),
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
  const totals = new Map<string, number>();
  for (const record of records) {
    const key = reasonKey(record.reason);
    totals.set(key, (totals.get(key) ?? 0) + record.quantity);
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
