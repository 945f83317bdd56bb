// Display words and figures of the tax page.
import { currencyCode, DEFAULT_CURRENCY, sumByCurrency, type CurrencyAmount } from '../../lib/currency';
import { checkpoint, finish, type SlicedTask } from '../../lib/slices';
import type { TaxBasis, TaxRegionView } from '../../services/records/finance';

export const BASIS_OPTIONS: readonly { value: TaxBasis; label: string }[] = [
  { value: 'gross', label: '口径：含税' },
  { value: 'net', label: '口径：不含税' },
];

export function salesTitle(basis: TaxBasis): string {
  return `销售额(${basis === 'net' ? '不含税' : '含税'})`;
}

// The rate as a whole percentage; "—" when not above 0.
export function taxRateText(rate: number): string {
  return rate > 0 ? `${(rate * 100).toFixed(0)}%` : '—';
}

// The earliest due date (in text order) among the regions the seller declares itself.
export function nextDueDate(regions: readonly TaxRegionView[]): string {
  return finish(taxFiguresTask(regions)).dueDate;
}

export interface VatByCurrency {
  total: CurrencyAmount[];
  facilitated: CurrencyAmount[];
  selfDeclare: CurrencyAmount[];
}

export interface TaxFigures {
  vat: VatByCurrency;
  dueDate: string;
}

// The cards' figures in slices.
export function* taxFiguresTask(regions: readonly TaxRegionView[]): SlicedTask<TaxFigures> {
  const facilitated = new Map<string, number>();
  const selfDeclare = new Map<string, number>();
  let earliest: string | undefined;
  for (let index = 0; index < regions.length; index += 1) {
    const region = regions[index];
    const sums = region.facilitated ? facilitated : selfDeclare;
    const currency = currencyCode(region.currency) ?? DEFAULT_CURRENCY;
    sums.set(currency, (sums.get(currency) ?? 0) + region.vatAmount);
    if (!region.facilitated && region.dueDate && (earliest === undefined || region.dueDate < earliest)) earliest = region.dueDate;
    if (checkpoint(index)) yield;
  }
  const list = (sums: Map<string, number>) => [...sums].map(([currency, amount]) => ({ currency, amount }));
  const byCode = (amounts: CurrencyAmount[]) => sumByCurrency(amounts, (sum) => sum.currency, (sum) => sum.amount);
  return {
    vat: {
      total: byCode([...list(facilitated), ...list(selfDeclare)]),
      facilitated: byCode(list(facilitated)),
      selfDeclare: byCode(list(selfDeclare)),
    },
    dueDate: earliest ?? '—',
  };
}

// The summary's three VAT figures, each summed per currency of the regions
// (the command adds every region's VAT into one number, whatever its currency).
export function vatByCurrency(regions: readonly TaxRegionView[]): VatByCurrency {
  return finish(taxFiguresTask(regions)).vat;
}
