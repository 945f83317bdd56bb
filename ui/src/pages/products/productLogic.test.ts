import { describe, expect, it } from 'vitest';
import {
  acosTone,
  bsrText,
  daysOfCover,
  detailPath,
  healthView,
  inventoryTone,
  productName,
  productStats,
  profitTone,
  ratingPercent,
  ratingText,
  returnRateTone,
  shownProducts,
  type ProductSort,
} from './productLogic';
import type { Product } from '../../services/records/products';
import { product } from './testProduct';

describe('listing health', () => {
  it.each([
    ['good', '在售', 'success'],
    ['warning', '不活跃', 'warning'],
    ['suppressed', '被压制', 'error'],
    ['blocked', 'blocked', 'default'],
    ['constructor', 'constructor', 'default'],
  ])('%s', (health, label, tag) => {
    expect(healthView(health)).toEqual({ label, tag });
  });
});

describe('productStats', () => {
  it('is all zero without products', () => {
    expect(productStats([])).toEqual({ asinCount: 0, skuCount: 0, buyBoxPercent: 0, abnormal: 0 });
  });

  it('counts distinct ASINs, SKUs, the Buy Box share and unhealthy listings', () => {
    const products = [
      product({ sku: 'a', asin: 'X', buyBox: true }),
      product({ sku: 'b', asin: 'X', listingHealth: 'warning' }),
      product({ sku: 'c', asin: 'Y', listingHealth: 'suppressed' }),
    ];
    // 1 of 3 holds the Buy Box: 33.3 % rounds to 33.
    expect(productStats(products)).toEqual({ asinCount: 2, skuCount: 3, buyBoxPercent: 33, abnormal: 2 });
    expect(productStats([...products, product({ sku: 'd', buyBox: true })]).buyBoxPercent).toBe(50);
  });
});

describe('shownProducts', () => {
  const products = [
    product({ sku: 'CUP-01', asin: 'B0AAA', title: 'Steel Cup', unitsSold: 10, unitProfit: -1, returnRate: 0.2 }),
    product({ sku: 'POT-02', asin: 'B0BBB', title: null, unitsSold: null, unitProfit: 5, returnRate: null, listingHealth: 'warning' }),
    product({ sku: 'BOX-03', asin: 'B0CCC', title: '保鲜盒', unitsSold: 30, unitProfit: null, returnRate: 0.05, listingHealth: 'suppressed' }),
  ];
  const skus = (list: Product[]) => list.map((p) => p.sku);

  it.each<[string, string, ProductSort, string[]]>([
    ['', 'all', 'sales', ['BOX-03', 'CUP-01', 'POT-02']],
    ['', 'all', 'profit', ['POT-02', 'BOX-03', 'CUP-01']],
    ['', 'all', 'returns', ['CUP-01', 'BOX-03', 'POT-02']],
    ['  steel ', 'all', 'sales', ['CUP-01']],
    ['b0bb', 'all', 'sales', ['POT-02']],
    ['box', 'all', 'sales', ['BOX-03']],
    ['保鲜', 'all', 'sales', ['BOX-03']],
    ['', 'suppressed', 'sales', ['BOX-03']],
    ['', 'warning', 'sales', ['POT-02']],
    ['', 'good', 'sales', ['CUP-01']],
    ['cup', 'warning', 'sales', []],
    // The end of one field and the start of the next are no match.
    ['cupb0aaa', 'all', 'sales', []],
  ])('search %j health %s sort %s', (search, health, sort, expected) => {
    expect(skus(shownProducts(products, { search, health, sort }))).toEqual(expected);
  });

  it('keeps the answer order for equal figures and does not touch its input', () => {
    const equal = [product({ sku: 'first' }), product({ sku: 'second' }), product({ sku: 'third', unitsSold: 0 })];
    expect(skus(shownProducts(equal, { search: '', health: 'all', sort: 'sales' }))).toEqual(['first', 'second', 'third']);
    shownProducts(products, { search: '', health: 'all', sort: 'profit' });
    expect(skus(products)).toEqual(['CUP-01', 'POT-02', 'BOX-03']);
  });
});

describe('display rules', () => {
  it('names a product by title, else by SKU', () => {
    expect(productName({ title: 'Cup', sku: 'S1' })).toBe('Cup');
    expect(productName({ title: null, sku: 'S1' })).toBe('S1');
    expect(productName({ title: '', sku: 'S1' })).toBe('S1');
  });

  it('encodes the detail route so an odd ASIN round-trips', () => {
    const path = detailPath({ asin: 'B0/A?B#C 1', storeId: 'st&1' });
    expect(path).toBe('/products/B0%2FA%3FB%23C%201?store=st%261');
    const url = new URL(path, 'http://x');
    expect(decodeURIComponent(url.pathname.slice('/products/'.length))).toBe('B0/A?B#C 1');
    expect(url.searchParams.get('store')).toBe('st&1');
  });

  it.each([
    [null, undefined],
    [99, 'danger'],
    [100, undefined],
    [0, 'danger'],
  ])('inventory %s', (value, tone) => expect(inventoryTone(value)).toBe(tone));

  it.each([
    [null, undefined],
    [0.08, undefined],
    [0.081, 'danger'],
  ])('return rate %s', (value, tone) => expect(returnRateTone(value)).toBe(tone));

  it.each([
    [null, undefined],
    [0.2, undefined],
    [0.21, 'warning'],
    [0.25, 'warning'],
    [0.26, 'danger'],
  ])('ACOS %s', (value, tone) => expect(acosTone(value)).toBe(tone));

  it.each([
    [null, undefined],
    [-0.8, 'danger'],
    [0, 'success'],
    [6.2, 'success'],
  ])('unit profit %s', (value, tone) => expect(profitTone(value)).toBe(tone));

  it('writes BSR, rating and the rating bar', () => {
    expect(bsrText(null)).toBe('—');
    expect(bsrText(22000)).toMatch(/^#22.?000$/);
    expect(ratingText(null)).toBe('—');
    expect(ratingText(4.6)).toBe('4.6★');
    expect(ratingText(4.6, ' ')).toBe('4.6 ★');
    expect(ratingPercent(null)).toBe(0);
    expect(ratingPercent(4.6)).toBe(92);
    expect(ratingPercent(3.73)).toBe(75);
  });

  it.each([
    [1200, 3200, '11 天'],
    [180, 640, '8 天'],
    [0, 120, '0 天'],
    [100, 0, '—'],
    [null, 100, '—'],
    [100, null, '—'],
  ])('days of cover for inventory %s and sales %s', (inventory, unitsSold, text) => {
    expect(daysOfCover(inventory, unitsSold)).toBe(text);
  });
});
