import { describe, expect, it } from 'vitest';
import type { TaxRegionView } from '../../services/records/finance';
import { nextDueDate, salesTitle, taxRateText, vatByCurrency } from './tax';

function region(id: string, facilitated: boolean, dueDate: string | null): TaxRegionView {
  return {
    id,
    countryCode: 'DE',
    taxType: 'VAT',
    taxRate: 0.19,
    currency: 'EUR',
    sales: 0,
    vatAmount: 0,
    facilitated,
    period: null,
    dueDate,
  };
}

describe('tax display', () => {
  it('titles the sales column by the basis', () => {
    expect(salesTitle('gross')).toBe('销售额(含税)');
    expect(salesTitle('net')).toBe('销售额(不含税)');
  });
  it.each([
    [0.19, '19%'],
    [0.0725, '7%'],
    [0.075, '8%'],
    [0, '—'],
    [-0.1, '—'],
  ])('rate %o is %s', (rate, text) => {
    expect(taxRateText(rate)).toBe(text);
  });
});

describe('next due date', () => {
  it('takes the earliest date in text order among the regions the seller declares', () => {
    expect(
      nextDueDate([
        region('a', true, '2026-01-31'),
        region('b', false, '2026-07-31'),
        region('c', false, null),
        region('d', false, '2026-04-30'),
      ]),
    ).toBe('2026-04-30');
  });
  it('is "—" when every region is facilitated or has no due date', () => {
    expect(nextDueDate([region('a', true, '2026-01-31'), region('b', false, null), region('c', false, '')])).toBe('—');
    expect(nextDueDate([])).toBe('—');
  });
});

describe('VAT per currency', () => {
  it('sums each figure per region currency, never across currencies', () => {
    const regions = [
      { ...region('us', false, null), currency: 'USD', vatAmount: 1676.4 },
      { ...region('de', true, null), currency: 'EUR', vatAmount: 3959.7 },
      { ...region('jp', true, null), currency: 'JPY', vatAmount: 2254.5 },
      { ...region('fr', false, null), currency: 'EUR', vatAmount: 40.3 },
    ];
    expect(vatByCurrency(regions)).toEqual({
      total: [
        { currency: 'EUR', amount: 4000 },
        { currency: 'JPY', amount: 2254.5 },
        { currency: 'USD', amount: 1676.4 },
      ],
      facilitated: [
        { currency: 'EUR', amount: 3959.7 },
        { currency: 'JPY', amount: 2254.5 },
      ],
      selfDeclare: [
        { currency: 'EUR', amount: 40.3 },
        { currency: 'USD', amount: 1676.4 },
      ],
    });
    expect(vatByCurrency([])).toEqual({ total: [], facilitated: [], selfDeclare: [] });
  });
});
