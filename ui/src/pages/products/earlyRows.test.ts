// The product center's first rows of a large answer, handed over piece by
// piece by the bridge before the whole list resolves.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { earlyCollector } from '../../lib/useReload';
import { productApi } from '../../services/api';
import type { Product } from '../../services/records/products';
import { earlyRowsFinal, shownProducts, type ProductFilter } from './productLogic';
import { product as record } from './testProduct';

function product(index: number, unitsSold: number | null): Product {
  return record({
    id: `p${index}`,
    storeId: `s${index % 20}`,
    asin: `B0${index}`,
    sku: `SKU-${index}`,
    title: `商品 ${index}`,
    price: 10,
    currency: 'USD',
    inventory: 100,
    unitsSold,
  });
}

// In the command's order: units sold descending (ties in any order), absent last.
const ANSWER = [
  ...Array.from({ length: 60 }, (_, index) => product(index, 500 - Math.floor(index / 3))),
  ...Array.from({ length: 10 }, (_, index) => product(60 + index, null)),
];
const DEFAULT: ProductFilter = { search: '', health: 'all', sort: 'sales' };

afterEach(() => vi.unstubAllGlobals());

describe('early product rows', () => {
  it('are drawn from the first pieces before the answer resolves, and are the first page of the whole answer', async () => {
    const seen: { records: Product[]; resolved: boolean }[] = [];
    let resolved = false;
    // The bridge hands over pieces of 8 records, then resolves with the whole list.
    const invoke = vi.fn(async (_cmd: string, _args: unknown, options?: { onRecords?: (records: unknown[]) => void }) => {
      for (let start = 0; start < ANSWER.length; start += 8) {
        await Promise.resolve();
        options?.onRecords?.(ANSWER.slice(start, start + 8));
      }
      return ANSWER;
    });
    vi.stubGlobal('window', { __ORVANTA__: { invoke } });

    const collector = earlyCollector<Product>(20, (records) => seen.push({ records, resolved }));
    const whole = await productApi.list(undefined, collector);
    resolved = true;

    expect(invoke).toHaveBeenCalledWith('list_products', {}, expect.objectContaining({ onRecords: expect.any(Function) }));
    // Pieces until the first page is full, none after; all before the answer.
    expect(seen.map((step) => step.records.length)).toEqual([8, 16, 20]);
    expect(seen.every((step) => !step.resolved)).toBe(true);
    const early = seen.at(-1)!.records;
    expect(earlyRowsFinal(early, DEFAULT)).toBe(true);
    expect(early).toEqual(shownProducts(whole, DEFAULT).slice(0, 20));
  });

  it.each<[string, Partial<ProductFilter>, (number | null)[], boolean]>([
    ['the default view', {}, [9, 5, 0, null], true],
    ['another sort', { sort: 'profit' }, [9, 5], false],
    ['a search', { search: 'x' }, [9, 5], false],
    ['a health filter', { health: 'suppressed' }, [9, 5], false],
    // An absent figure counts as 0 and would later move ahead of a negative one.
    ['a negative figure', {}, [9, -1], false],
  ])('wait for the whole answer under %s when not final', (_, filter, sold, final) => {
    const early = sold.map((units, index) => product(index, units));
    expect(earlyRowsFinal(early, { ...DEFAULT, ...filter })).toBe(final);
  });

  it('are not drawn for a small answer that arrives whole', async () => {
    vi.stubGlobal('window', { __ORVANTA__: { invoke: vi.fn(async () => ANSWER.slice(0, 3)) } });
    const changes = vi.fn();
    expect(await productApi.list('s1', earlyCollector<Product>(20, changes))).toHaveLength(3);
    expect(changes).not.toHaveBeenCalled();
  });
});
