import { describe, expect, it } from 'vitest';
import type { ReturnRecord, ReturnStats } from '../../services/records/finance';
import { rateTone, reasonLabel, refundLoss, returnFigures, topReasons } from './returns';

function stats(overrides: Partial<ReturnStats>): ReturnStats {
  return {
    sku: 'SKU',
    asin: null,
    totalQuantity: 0,
    refundLoss: 0,
    sellable: 0,
    unsellable: 0,
    unitsSold: 0,
    returnRate: null,
    isAbnormal: false,
    ...overrides,
  };
}

function record(reason: string | null, quantity: number): ReturnRecord {
  return {
    id: `${reason}-${quantity}`,
    storeId: 's1',
    sku: 'SKU',
    asin: null,
    reason,
    quantity,
    refundAmount: 0,
    sellable: 0,
    unsellable: 0,
    unitsSold: 0,
    reportDate: null,
  };
}

describe('return figures', () => {
  it('rates summed returns over summed sales and splits recovered units', () => {
    const figures = returnFigures([
      stats({ totalQuantity: 18, unitsSold: 120, refundLoss: 358.2, sellable: 4, unsellable: 14 }),
      stats({ totalQuantity: 2, unitsSold: 80, refundLoss: 41.8, sellable: 1, unsellable: 0 }),
    ]);
    expect(figures).toEqual({ returnRate: '10.0%', refundLoss: 400, sellable: '26%', unsellable: '74%' });
  });
  it('shows 0 without sales and "—" without sellable or unsellable units', () => {
    expect(returnFigures([stats({ totalQuantity: 3 })])).toEqual({
      returnRate: '0.0%',
      refundLoss: 0,
      sellable: '—',
      unsellable: '—',
    });
    expect(returnFigures([])).toEqual({ returnRate: '0.0%', refundLoss: 0, sellable: '—', unsellable: '—' });
  });
});

describe('top reasons', () => {
  it('sums quantities per reason, counts a missing reason as "other" and keeps the five largest', () => {
    const top = topReasons([
      record('defective', 10),
      record(null, 5),
      record('other', 5),
      record('not_as_described', 30),
      record('defective', 20),
      record('no_longer_needed', 8),
      record('ordered_by_mistake', 7),
      record('broken_box', 15),
    ]);
    expect(top).toEqual([
      { reason: 'defective', label: '质量问题', percent: 30 },
      { reason: 'not_as_described', label: '尺寸/描述不符', percent: 30 },
      { reason: 'broken_box', label: 'broken_box', percent: 15 },
      { reason: 'other', label: '其他', percent: 10 },
      { reason: 'no_longer_needed', label: '不再需要', percent: 8 },
    ]);
  });
  it('is empty without records and 0 % when nothing was returned', () => {
    expect(topReasons([])).toEqual([]);
    expect(topReasons([record('defective', 0)])).toEqual([{ reason: 'defective', label: '质量问题', percent: 0 }]);
  });
  it('labels known words only', () => {
    expect(reasonLabel('toString')).toBe('toString');
  });
});

describe('rate tone', () => {
  it.each([
    [{ returnRate: 0.15, isAbnormal: true }, 'danger'],
    [{ returnRate: 0.029, isAbnormal: false }, 'success'],
    [{ returnRate: 0.03, isAbnormal: false }, undefined],
    [{ returnRate: 0, isAbnormal: false }, 'success'],
    [{ returnRate: null, isAbnormal: false }, undefined],
  ])('%o', (row, expected) => {
    expect(rateTone(row)).toBe(expected);
  });
});

describe('refund loss per currency', () => {
  it('sums refunds per store currency, in all and per SKU (a missing SKU counts as UNKNOWN)', () => {
    const currencies: Record<string, string> = { us: 'USD', de: 'EUR', jp: 'JPY' };
    const refund = (storeId: string, sku: string | null, refundAmount: number) => ({
      ...record('defective', 1),
      storeId,
      sku,
      refundAmount,
    });
    const loss = refundLoss(
      [refund('us', 'A', 10), refund('de', 'A', 20), refund('de', 'B', 5), refund('jp', null, 300), refund('us', 'A', 1.5)],
      (storeId) => currencies[storeId],
    );
    expect(loss.total).toEqual([
      { currency: 'EUR', amount: 25 },
      { currency: 'JPY', amount: 300 },
      { currency: 'USD', amount: 11.5 },
    ]);
    expect(Object.fromEntries(loss.bySku)).toEqual({
      A: [
        { currency: 'EUR', amount: 20 },
        { currency: 'USD', amount: 11.5 },
      ],
      B: [{ currency: 'EUR', amount: 5 }],
      UNKNOWN: [{ currency: 'JPY', amount: 300 }],
    });
  });
});
