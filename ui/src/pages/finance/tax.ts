// Display words and figures of the tax page.
import { sumByCurrency, type CurrencyAmount } from '../../lib/currency';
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
  let earliest: string | undefined;
  for (const region of regions) {
    if (region.facilitated || !region.dueDate) continue;
    if (earliest === undefined || region.dueDate < earliest) earliest = region.dueDate;
  }
  return earliest ?? '—';
}

export interface VatByCurrency {
  total: CurrencyAmount[];
  facilitated: CurrencyAmount[];
  selfDeclare: CurrencyAmount[];
}

// The summary's three VAT figures, each summed per currency of the regions
// (the command adds every region's VAT into one number, whatever its currency).
export function vatByCurrency(regions: readonly TaxRegionView[]): VatByCurrency {
  const vat = (selected: readonly TaxRegionView[]) =>
    sumByCurrency(selected, (region) => region.currency, (region) => region.vatAmount);
  return {
    total: vat(regions),
    facilitated: vat(regions.filter((region) => region.facilitated)),
    selfDeclare: vat(regions.filter((region) => !region.facilitated)),
  };
}
