import { describe, expect, it } from 'vitest';
import { profitRowClass, profitTotals, shownProfitRows, type ProfitRow, type ProfitSort } from './profitLogic';

function row(over: Partial<ProfitRow>): ProfitRow {
  return {
    sku: 'SKU',
    asin: null,
    title: null,
    storeName: '店铺',
    units: 0,
    revenue: 0,
    feeAndCommission: 0,
    adSpend: 0,
    netProfit: 0,
    profitMargin: 0,
    ...over,
  };
}

describe('profitTotals', () => {
  it('is $0, 0.0% and no loss without rows', () => {
    expect(profitTotals([])).toEqual({ revenue: 0, netProfit: 0, marginText: '0.0%', lossCount: 0 });
  });

  it('sums revenue and profit, and counts losing SKUs', () => {
    const rows = [row({ sku: 'a', revenue: 1000, netProfit: 250 }), row({ sku: 'b', revenue: 500, netProfit: -80 })];
    // 170 / 1500 = 11.33 %
    expect(profitTotals(rows)).toEqual({ revenue: 1500, netProfit: 170, marginText: '11.3%', lossCount: 1 });
  });

  it.each([
    [0, -50, '0.0%'],
    [-100, -50, '0.0%'],
    [200, -50, '-25.0%'],
  ])('revenue %s and profit %s give a margin of %s', (revenue, netProfit, text) => {
    expect(profitTotals([row({ revenue, netProfit })]).marginText).toBe(text);
  });

  it('marks only losing rows', () => {
    expect(profitRowClass({ netProfit: -0.01 })).toBe('ov-loss-row');
    expect(profitRowClass({ netProfit: 0 })).toBe('');
  });
});

describe('shownProfitRows', () => {
  const rows = [
    row({ sku: 'CUP-01', asin: 'B0AAA', title: 'Steel Cup', netProfit: 120, profitMargin: 0.1 }),
    row({ sku: 'POT-02', asin: null, title: null, netProfit: -30, profitMargin: -0.2 }),
    row({ sku: 'BOX-03', asin: 'B0CCC', title: '保鲜盒', netProfit: 40, profitMargin: 0.3 }),
  ];
  const skus = (list: ProfitRow[]) => list.map((r) => r.sku);

  it.each<[string, ProfitSort, boolean, string[]]>([
    ['', 'profit-desc', false, ['CUP-01', 'BOX-03', 'POT-02']],
    ['', 'profit-asc', false, ['POT-02', 'BOX-03', 'CUP-01']],
    ['', 'margin', false, ['BOX-03', 'CUP-01', 'POT-02']],
    ['', 'profit-desc', true, ['POT-02']],
    [' steel ', 'profit-desc', false, ['CUP-01']],
    ['b0ccc', 'profit-desc', false, ['BOX-03']],
    ['pot', 'profit-desc', false, ['POT-02']],
    ['保鲜', 'profit-desc', true, []],
  ])('search %j sort %s loss only %s', (search, sort, lossOnly, expected) => {
    expect(skus(shownProfitRows(rows, { search, sort, lossOnly }))).toEqual(expected);
  });
});
