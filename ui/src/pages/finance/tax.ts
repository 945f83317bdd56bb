// Display words and figures of the tax page.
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
