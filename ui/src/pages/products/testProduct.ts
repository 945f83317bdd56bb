// A product record for the product pages' tests: every field set, the
// given ones as given.
import type { Product } from '../../services/records/products';

export function product(over: Partial<Product>): Product {
  return {
    id: over.sku ?? 'id',
    storeId: 's1',
    asin: 'B0TEST',
    sku: 'SKU',
    title: null,
    price: null,
    currency: null,
    inventory: null,
    unitsSold: null,
    bsr: null,
    rating: null,
    returnRate: null,
    acos: null,
    unitProfit: null,
    buyBox: false,
    listingHealth: 'good',
    updatedAt: '2026-01-01 00:00:00',
    ...over,
  };
}
