import { describe, expect, it } from 'vitest';
import {
  amountPieces,
  currencySign,
  figureSize,
  money,
  moneyTotals,
  scopeCurrency,
  storeCurrency,
  sumByCurrency,
  type MoneyOptions,
} from './currency';

describe('money', () => {
  it.each([
    ['USD', '$'],
    ['EUR', '€'],
    ['GBP', '£'],
    ['JPY', '¥'],
    [' jpy ', '¥'],
    ['CAD', 'C$'],
    ['MXN', 'MX$'],
    ['PLN', 'PLN\u00a0'],
    [' sek ', 'SEK\u00a0'],
    ['toString', 'TOSTRING\u00a0'],
    ['', '$'],
    [null, '$'],
  ])('the sign of %o is %o', (code, sign) => {
    expect(currencySign(code)).toBe(sign);
  });

  // Every sign names one currency: no two codes share one, and a fallback
  // stands for amounts without a currency only.
  it('never gives a code the sign of another currency', () => {
    const codes = ['USD', 'EUR', 'GBP', 'JPY', 'CAD', 'MXN', 'PLN', 'SEK', 'AUD', 'BRL', 'INR', 'AED'];
    for (const fallback of ['$', '€']) {
      const signs = codes.map((code) => currencySign(code, fallback));
      expect(new Set(signs).size).toBe(codes.length);
    }
    expect(currencySign(undefined, '€')).toBe('€');
  });

  it.each<[number | null, string | null, MoneyOptions, string]>([
    [2254.5, 'JPY', {}, '¥2,255'],
    [-1235, 'EUR', {}, '€-1,235'],
    [-1235, 'EUR', { style: 'signed' }, '-€1,235'],
    [1234.567, 'GBP', { decimals: 2 }, '£1,234.57'],
    [1798, 'PLN', { fallbackSign: '€' }, 'PLN\u00a01,798'],
    [-1798, 'CAD', { style: 'signed' }, '-C$1,798'],
    [-1798, 'SEK', { style: 'signed' }, '-SEK\u00a01,798'],
    [1798, undefined as unknown as null, {}, '$1,798'],
    [null, 'USD', {}, '—'],
  ])('money(%o, %o, %o) is %s', (value, currency, options, text) => {
    expect(money(value, currency, options)).toBe(text);
  });
});

describe('totals per currency', () => {
  const regions = [
    { currency: 'USD', vat: 1676.4 },
    { currency: 'EUR', vat: 3959.7 },
    { currency: 'JPY', vat: 2254.5 },
    { currency: 'eur', vat: 100 },
  ];

  it('never adds different currencies and lists them in code order', () => {
    const totals = sumByCurrency(regions, (r) => r.currency, (r) => r.vat);
    expect(totals).toEqual([
      { currency: 'EUR', amount: 4059.7 },
      { currency: 'JPY', amount: 2254.5 },
      { currency: 'USD', amount: 1676.4 },
    ]);
    expect(moneyTotals(totals, undefined)).toBe('€4,060 · ¥2,255 · $1,676');
  });

  it('shows dollars of other countries apart from US dollars', () => {
    const sums = sumByCurrency(
      [
        { currency: 'USD', amount: 1738323 },
        { currency: 'CAD', amount: 2644646 },
        { currency: 'MXN', amount: 2607819 },
        { currency: 'EUR', amount: 5 },
      ],
      (r) => r.currency,
      (r) => r.amount,
    );
    expect(moneyTotals(sums, undefined)).toBe('C$2,644,646 · €5 · MX$2,607,819 · $1,738,323');
    expect(amountPieces(moneyTotals(sums, undefined, { fallbackSign: '€' }))).toEqual([
      'C$2,644,646 ·',
      '€5 ·',
      'MX$2,607,819 ·',
      '$1,738,323',
    ]);
  });

  it.each<[string, { currency: string | null; vat: number }[], string | undefined, string]>([
    ['one currency uses its own sign', [{ currency: 'JPY', vat: 2254.5 }], undefined, '¥2,255'],
    ['records without a currency count in the fallback', [{ currency: null, vat: 5 }, { currency: 'USD', vat: 7 }], undefined, '$12'],
    ['nothing shows 0 in the scope currency', [], 'EUR', '€0'],
    ['nothing and no scope currency shows the default sign', [], undefined, '$0'],
    ['currencies summing to 0 are left out', [{ currency: 'EUR', vat: 0 }, { currency: 'JPY', vat: 30 }], undefined, '¥30'],
    ['all zero shows 0 in the scope currency', [{ currency: 'EUR', vat: 0 }], 'JPY', '¥0'],
    ['negative sums are kept', [{ currency: 'EUR', vat: -3 }, { currency: 'USD', vat: 4 }], undefined, '€-3 · $4'],
  ])('%s', (_, records, zeroCurrency, text) => {
    expect(moneyTotals(sumByCurrency(records, (r) => r.currency, (r) => r.vat), zeroCurrency)).toBe(text);
  });

  it('passes the style to every amount', () => {
    const totals = [
      { currency: 'EUR', amount: -5 },
      { currency: 'USD', amount: -6 },
    ];
    expect(moneyTotals(totals, undefined, { style: 'signed' })).toBe('-€5 · -$6');
  });
});

describe('store currencies', () => {
  const stores = [
    { id: 'us', currency: 'USD' },
    { id: 'us2', currency: 'usd ' },
    { id: 'de', currency: 'EUR' },
  ];

  it.each<[string, string | undefined, string | undefined]>([
    ['a chosen store gives its own currency', 'de', 'EUR'],
    ['a store missing from the list gives none', 'gone', undefined],
    ['all stores of mixed currencies give none', undefined, undefined],
  ])('%s', (_, storeId, currency) => {
    expect(scopeCurrency(stores, storeId)).toBe(currency);
  });

  it('all stores sharing one currency give it', () => {
    expect(scopeCurrency(stores.slice(0, 2), undefined)).toBe('USD');
    expect(scopeCurrency([], undefined)).toBeUndefined();
    expect(storeCurrency(stores, 'us2')).toBe('USD');
    expect(storeCurrency(stores, undefined)).toBeUndefined();
  });
});

describe('figure size', () => {
  it('shrinks a figure of several currencies only', () => {
    expect(figureSize('€3,960 · ¥2,255', 24)).toBe(18);
    expect(figureSize('€3,960', 24)).toBe(24);
    expect(figureSize(7, 24)).toBe(24);
  });
});

describe('amount pieces', () => {
  it('cuts a figure over several currencies after each separator, and leaves any other figure whole', () => {
    expect(amountPieces('€3,960 · ¥2,255 · $1,676')).toEqual(['€3,960 ·', '¥2,255 ·', '$1,676']);
    expect(amountPieces('€3,960 · ¥2,255 · $1,676').join(' ')).toBe('€3,960 · ¥2,255 · $1,676');
    expect(amountPieces('$1,676')).toEqual(['$1,676']);
    expect(amountPieces('EUR 26.9% · JPY 75.0%')).toEqual(['EUR 26.9% ·', 'JPY 75.0%']);
  });
});
