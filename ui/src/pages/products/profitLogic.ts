// Figures, filters and row rules of the profit page's per-SKU table.

// One SKU's profit over the period, in US dollars.
export interface ProfitRow {
  sku: string;
  asin: string | null;
  title: string | null;
  storeName: string;
  units: number;
  revenue: number;
  feeAndCommission: number;
  adSpend: number;
  netProfit: number;
  // Net profit as a fraction of revenue.
  profitMargin: number;
}

export interface ProfitTotals {
  revenue: number;
  netProfit: number;
  // Net profit as a percentage of revenue, one decimal ("0.0%" without revenue).
  marginText: string;
  lossCount: number;
}

export function profitTotals(rows: readonly ProfitRow[]): ProfitTotals {
  const revenue = rows.reduce((sum, row) => sum + row.revenue, 0);
  const netProfit = rows.reduce((sum, row) => sum + row.netProfit, 0);
  const margin = revenue > 0 ? (netProfit / revenue) * 100 : 0;
  return {
    revenue,
    netProfit,
    marginText: `${margin.toFixed(1)}%`,
    lossCount: rows.filter(isLoss).length,
  };
}

export function isLoss(row: Pick<ProfitRow, 'netProfit'>): boolean {
  return row.netProfit < 0;
}

export function profitRowClass(row: Pick<ProfitRow, 'netProfit'>): string {
  return isLoss(row) ? 'ov-loss-row' : '';
}

export type ProfitSort = 'profit-desc' | 'profit-asc' | 'margin';

export const PROFIT_SORTS: { value: ProfitSort; label: string }[] = [
  { value: 'profit-desc', label: '利润排序：高→低' },
  { value: 'profit-asc', label: '利润排序：低→高' },
  { value: 'margin', label: '利润率排序' },
];

const COMPARE: Record<ProfitSort, (a: ProfitRow, b: ProfitRow) => number> = {
  'profit-desc': (a, b) => b.netProfit - a.netProfit,
  'profit-asc': (a, b) => a.netProfit - b.netProfit,
  margin: (a, b) => b.profitMargin - a.profitMargin,
};

export interface ProfitFilter {
  search: string;
  sort: ProfitSort;
  lossOnly: boolean;
}

// Rows whose SKU, ASIN or title holds the trimmed search text (ignoring case),
// only the losing ones when asked, in the chosen order (stable for ties).
export function shownProfitRows(rows: readonly ProfitRow[], filter: ProfitFilter): ProfitRow[] {
  const needle = filter.search.trim().toLowerCase();
  return rows
    .filter(
      (row) =>
        !needle ||
        row.sku.toLowerCase().includes(needle) ||
        (row.asin ?? '').toLowerCase().includes(needle) ||
        (row.title ?? '').toLowerCase().includes(needle),
    )
    .filter((row) => !filter.lossOnly || isLoss(row))
    .sort(COMPARE[filter.sort]);
}
