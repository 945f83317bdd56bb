// Figures, filters and display rules of the product center and product detail.
import { grouped } from '../../lib/format';
import { checkpoint, finish, sortOf, type SlicedTask } from '../../lib/slices';
import type { Product } from '../../services/records/products';

export type Tone = 'success' | 'warning' | 'danger' | undefined;

export const TONE_COLORS: Record<'success' | 'warning' | 'danger', string> = {
  success: 'var(--success-text)',
  warning: 'var(--warning-text)',
  danger: 'var(--danger-text)',
};

export function toneColor(tone: Tone): string | undefined {
  return tone ? TONE_COLORS[tone] : undefined;
}

// ---- listing health ----------------------------------------------------

export interface HealthView {
  label: string;
  tag: 'success' | 'warning' | 'error' | 'default';
}

const HEALTH: Record<string, HealthView> = {
  good: { label: '在售', tag: 'success' },
  warning: { label: '不活跃', tag: 'warning' },
  suppressed: { label: '被压制', tag: 'error' },
};

export function healthView(health: string): HealthView {
  return Object.hasOwn(HEALTH, health) ? HEALTH[health] : { label: health, tag: 'default' };
}

export const HEALTH_FILTERS = [
  { value: 'all', label: '全部状态' },
  { value: 'good', label: '在售' },
  { value: 'suppressed', label: '被压制' },
  { value: 'warning', label: '不活跃' },
];

// ---- cards ---------------------------------------------------------------

export interface ProductStats {
  asinCount: number;
  skuCount: number;
  buyBoxPercent: number;
  abnormal: number;
}

export function productStats(products: readonly Product[]): ProductStats {
  return finish(productStatsTask(products));
}

// One pass in slices: this runs on every answer, which can hold a hundred thousand products.
export function* productStatsTask(products: readonly Product[]): SlicedTask<ProductStats> {
  const asins = new Set<string>();
  let withBuyBox = 0;
  let abnormal = 0;
  for (let index = 0; index < products.length; index += 1) {
    const product = products[index];
    asins.add(product.asin);
    if (product.buyBox) withBuyBox += 1;
    if (product.listingHealth !== 'good') abnormal += 1;
    if (checkpoint(index)) yield;
  }
  return {
    asinCount: asins.size,
    skuCount: products.length,
    buyBoxPercent: products.length === 0 ? 0 : Math.round((withBuyBox / products.length) * 100),
    abnormal,
  };
}

// ---- search, filter, sort ------------------------------------------------

export type ProductSort = 'sales' | 'profit' | 'returns';

export const PRODUCT_SORTS: { value: ProductSort; label: string }[] = [
  { value: 'sales', label: '销量排序' },
  { value: 'profit', label: '利润排序' },
  { value: 'returns', label: '退货率排序' },
];

const SORT_KEY: Record<ProductSort, (product: Product) => number> = {
  sales: (product) => product.unitsSold ?? 0,
  profit: (product) => product.unitProfit ?? 0,
  returns: (product) => product.returnRate ?? 0,
};

export interface ProductFilter {
  search: string;
  health: string;
  sort: ProductSort;
}

// Products holding the trimmed search text in title, ASIN or SKU (ignoring
// case), of the chosen health, sorted descending by the chosen figure (absent
// counts as 0; equal figures keep the answer's order).
export function shownProducts(products: readonly Product[], filter: ProductFilter): Product[] {
  return pickProducts(products, sortOrder(products, filter.sort), filter.search, filter.health);
}

// The two steps of `shownProducts`: the order is kept for as long as the
// answer and the sort choice stay, so a new search or health choice only
// walks the list once.

// The positions of the products, descending by the chosen figure; equal figures keep the answer's order.
export function sortOrder(products: readonly Product[], sort: ProductSort): number[] {
  return finish(sortOrderTask(products, sort));
}

export function* sortOrderTask(products: readonly Product[], sort: ProductSort): SlicedTask<number[]> {
  const key = SORT_KEY[sort];
  const figures = new Float64Array(products.length);
  const positions = new Array<number>(products.length);
  for (let index = 0; index < products.length; index += 1) {
    figures[index] = key(products[index]);
    positions[index] = index;
    if (checkpoint(index)) yield;
  }
  return yield* sortOf(positions, (a, b) => figures[b] - figures[a]);
}

// The products in `order` that pass the search and health filters.
export function pickProducts(products: readonly Product[], order: readonly number[], search: string, health: string): Product[] {
  return finish(pickProductsTask(products, order, search, health));
}

export function* pickProductsTask(
  products: readonly Product[],
  order: readonly number[],
  search: string,
  health: string,
): SlicedTask<Product[]> {
  const needle = search.trim().toLowerCase();
  const shown: Product[] = [];
  for (let step = 0; step < order.length; step += 1) {
    if (checkpoint(step)) yield;
    const product = products[order[step]];
    if (health !== 'all' && product.listingHealth !== health) continue;
    if (
      needle &&
      !(product.title ?? '').toLowerCase().includes(needle) &&
      !product.asin.toLowerCase().includes(needle) &&
      !product.sku.toLowerCase().includes(needle)
    )
      continue;
    shown.push(product);
  }
  return shown;
}

// Whether the first records of the answer, as they arrive in the command's
// order (units sold descending, absent last), are already the first page of
// the default view: sorted by sales, unfiltered, and with no negative figure
// among them (an absent figure counts as 0 on the page and would later move
// ahead of a negative one).
export function earlyRowsFinal(early: readonly Product[], filter: ProductFilter): boolean {
  if (filter.sort !== 'sales' || filter.search.trim() !== '' || filter.health !== 'all') return false;
  return early.every((product) => product.unitsSold === null || product.unitsSold >= 0);
}

// ---- display -------------------------------------------------------------

export function productName(product: Pick<Product, 'title' | 'sku'>): string {
  return product.title || product.sku;
}

export function detailPath(product: Pick<Product, 'asin' | 'storeId'>): string {
  return `/products/${encodeURIComponent(product.asin)}?store=${encodeURIComponent(product.storeId)}`;
}

export function inventoryTone(inventory: number | null): Tone {
  return inventory !== null && inventory < 100 ? 'danger' : undefined;
}

export function returnRateTone(returnRate: number | null): Tone {
  return returnRate !== null && returnRate > 0.08 ? 'danger' : undefined;
}

export function acosTone(acos: number | null): Tone {
  if (acos === null) return undefined;
  if (acos > 0.25) return 'danger';
  if (acos > 0.2) return 'warning';
  return undefined;
}

export function profitTone(unitProfit: number | null): Tone {
  if (unitProfit === null) return undefined;
  return unitProfit < 0 ? 'danger' : 'success';
}

export function bsrText(bsr: number | null): string {
  return bsr === null ? '—' : `#${grouped(bsr)}`;
}

export function ratingText(rating: number | null, gap = ''): string {
  return rating === null ? '—' : `${rating}${gap}★`;
}

// The rating as a whole percentage of five stars.
export function ratingPercent(rating: number | null): number {
  return rating === null ? 0 : Math.round((rating / 5) * 100);
}

// Days the stock lasts at the 30-day sales pace.
export function daysOfCover(inventory: number | null, unitsSold: number | null): string {
  if (inventory === null || unitsSold === null || unitsSold === 0) return '—';
  return `${Math.round(inventory / (unitsSold / 30))} 天`;
}
