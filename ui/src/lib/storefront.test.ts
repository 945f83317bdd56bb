import { describe, expect, it } from 'vitest';
import { productUrl, recordCountry, searchUrl, storefrontDomain } from './storefront';

describe('storefront links', () => {
  it.each([
    ['de', 'www.amazon.de'],
    ['UK', 'www.amazon.co.uk'],
    ['GB', 'www.amazon.co.uk'],
    ['JP', 'www.amazon.co.jp'],
    ['XX', 'www.amazon.com'],
    [undefined, 'www.amazon.com'],
  ])('%s -> %s', (code, domain) => {
    expect(storefrontDomain(code)).toBe(domain);
  });

  it('builds product and search links', () => {
    expect(productUrl('B0DEMO0001', 'JP')).toBe('https://www.amazon.co.jp/dp/B0DEMO0001');
    // An odd ASIN stays inside the path instead of starting a query or fragment.
    expect(productUrl('B0/X?1#2', 'US')).toBe('https://www.amazon.com/dp/B0%2FX%3F1%232');
    expect(searchUrl('water bottle & cup', 'DE')).toBe('https://www.amazon.de/s?k=water%20bottle%20%26%20cup');
  });

  it('finds the country of a record by its store', () => {
    const stores = [{ id: 's1', countryCode: 'DE' }];
    expect([recordCountry('s1', stores), recordCountry('s2', stores), recordCountry(null, stores)]).toEqual([
      'DE',
      undefined,
      undefined,
    ]);
  });
});
