import { describe, expect, it } from 'vitest';
import { cellText, exportTable, matchesSkuAsin, skuAsinMenu, tagOf, utcDate } from './common';

describe('tags', () => {
  const known = { high: { text: '高', color: 'error' } } as const;
  it.each([
    ['high', { text: '高', color: 'error' }],
    ['weird', { text: 'weird', color: 'default' }],
    // Inherited object keys are not known words.
    ['constructor', { text: 'constructor', color: 'default' }],
    [null, { text: '', color: 'default' }],
  ])('%o', (value, expected) => {
    expect(tagOf(known, value)).toEqual(expected);
  });
});

describe('SKU / ASIN search', () => {
  const record = { sku: 'US-1001', asin: 'B0DEMO0001' };
  it.each([
    ['', true],
    ['   ', true],
    ['us-10', true],
    ['b0demo', true],
    [' 1001 ', true],
    ['DE-', false],
  ])('%o matches: %o', (search, expected) => {
    expect(matchesSkuAsin(record, search)).toBe(expected);
  });
  it('treats a missing ASIN as empty', () => {
    expect(matchesSkuAsin({ sku: 'A', asin: null }, 'b0')).toBe(false);
  });
});

describe('row menu entries', () => {
  it.each([
    [{ sku: 'S', asin: 'A' }, { storefront: true }, ['copy-sku', 'copy-asin', 'divider', 'open']],
    [{ sku: 'S', asin: null }, { storefront: true }, ['copy-sku']],
    [{ sku: 'S', asin: 'A' }, { storefront: false }, ['copy-sku', 'copy-asin']],
    [
      { sku: 'S', asin: 'A' },
      { storefront: true, file: true, skuOptional: true },
      ['file', 'divider', 'copy-sku', 'copy-asin', 'divider', 'open'],
    ],
    [{ sku: null, asin: null }, { storefront: true, file: true, skuOptional: true }, ['file']],
    [{ sku: null, asin: null }, { storefront: true, skuOptional: true }, []],
    [{ sku: null, asin: 'A' }, { storefront: true, skuOptional: true }, ['copy-asin', 'divider', 'open']],
  ] as const)('%o %o', (record, options, expected) => {
    expect(skuAsinMenu(record, options)).toEqual(expected);
  });
});

describe('table export', () => {
  it('writes headers in order and every cell as plain text, absent as empty', () => {
    const table = exportTable(
      [
        { header: 'SKU', value: (r: { sku: string; asin: string | null; qty: number }) => r.sku },
        { header: 'ASIN', value: (r) => r.asin },
        { header: '数量', value: (r) => r.qty },
      ],
      [
        { sku: 'A', asin: null, qty: 2.5 },
        { sku: 'B,1', asin: 'B0', qty: 0 },
      ],
    );
    expect(table).toEqual({
      headers: ['SKU', 'ASIN', '数量'],
      rows: [
        ['A', '', '2.5'],
        ['B,1', 'B0', '0'],
      ],
    });
  });
  it.each([
    [undefined, ''],
    [null, ''],
    [1e21, '1e+21'],
    [-0.1, '-0.1'],
    [true, 'true'],
  ])('cell %o is %o', (value, expected) => {
    expect(cellText(value)).toBe(expected);
  });
});

describe('universal date', () => {
  it('takes the date in universal time, not local', () => {
    expect(utcDate(new Date('2026-03-01T23:30:00-05:00'))).toBe('2026-03-02');
    expect(utcDate(new Date(Date.UTC(2026, 0, 5)))).toBe('2026-01-05');
  });
});
