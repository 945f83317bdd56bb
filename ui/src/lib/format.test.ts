import { describe, expect, it } from 'vitest';
import { price, taxAmount } from './currency';
import { dollar, formatBytes, grouped, orDash, rate, signedDollar } from './format';

describe('display formats', () => {
  it.each([
    [signedDollar, -1235, '-$1,235'],
    [signedDollar, 1234567.6, '$1,234,568'],
    [signedDollar, 0, '$0'],
    [signedDollar, null, '—'],
    [dollar, -1235, '$-1,235'],
    [dollar, 999.4, '$999'],
    [rate, 0.1834, '18.3%'],
    [rate, 0, '0.0%'],
    [rate, undefined, '—'],
  ] as const)('%o(%o) is %s', (format, value, expected) => {
    expect((format as (v: number | null | undefined) => string)(value)).toBe(expected);
  });

  it.each([
    [25.99, 'USD', '$25.99'],
    [1234.5, 'EUR', '€1,234.5'],
    [19.999, 'GBP', '£20'],
    [3000, 'JPY', '¥3,000'],
    [10, 'CAD', 'C$10'],
    [10, 'MXN', 'MX$10'],
    [10, 'SEK', 'SEK\u00a010'],
    [null, 'EUR', '—'],
  ])('price %o %s', (value, currency, expected) => {
    expect(price(value, currency)).toBe(expected);
  });

  it.each([
    [24800.4, 'GBP', '£24,800'],
    [1798, 'USD', '$1,798'],
    [1798, 'JPY', '¥1,798'],
    [1798, 'EUR', '€1,798'],
    [1798, 'CAD', 'C$1,798'],
    [1798, 'PLN', 'PLN\u00a01,798'],
    [1798, undefined, '€1,798'],
  ])('tax amount %o %s', (value, currency, expected) => {
    expect(taxAmount(value, currency)).toBe(expected);
  });

  it.each([
    [3100, 3, '3,100'],
    [22000, 0, '22,000'],
    [1234567.891, 2, '1,234,567.89'],
    [2.5, 3, '2.5'],
    [-4200.4, 0, '-4,200'],
    [999, 0, '999'],
  ] as const)('grouped(%o, %o) is %s', (value, decimals, expected) => {
    expect(grouped(value, decimals)).toBe(expected);
  });

  it('shows a dash for missing values only', () => {
    expect([orDash(null), orDash(undefined), orDash(''), orDash(0), orDash('x')]).toEqual(['—', '—', '—', '0', 'x']);
  });
});

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024.0 KB'],
    [1024 * 1024, '1.0 MB'],
    [12.34 * 1024 * 1024, '12.3 MB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});
