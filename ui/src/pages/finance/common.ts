// Logic shared by the inventory, returns, reimbursement and tax pages.

export type TagColor = 'success' | 'warning' | 'error' | 'default' | 'blue' | 'cyan' | 'orange';

export interface TagView {
  text: string;
  color: TagColor;
}

// The tag of a known word, or the raw word on a default tag.
export function tagOf(known: Readonly<Record<string, TagView>>, value: string | null | undefined): TagView {
  const word = value ?? '';
  return Object.hasOwn(known, word) ? known[word] : { text: word, color: 'default' };
}

export function sumOf<T>(records: readonly T[], value: (record: T) => number): number {
  return records.reduce((total, record) => total + value(record), 0);
}

// Records whose SKU or ASIN holds the search text, ignoring case; all of them for a blank text.
export function matchesSkuAsin(record: { sku?: string | null; asin?: string | null }, search: string): boolean {
  return skuAsinMatcher(search)(record);
}

// The test of `matchesSkuAsin` for one search text, prepared once for a whole list.
export function skuAsinMatcher(search: string): (record: { sku?: string | null; asin?: string | null }) => boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return () => true;
  return (record) => [record.sku, record.asin].some((text) => (text ?? '').toLowerCase().includes(needle));
}

// Row menu entries of a record with a SKU and an ASIN.
export type MenuKey = 'file' | 'copy-sku' | 'copy-asin' | 'open' | 'divider';

export interface MenuOptions {
  // Offer opening the product on the storefront (after a divider).
  storefront: boolean;
  // Put "submit claim" and a divider first.
  file?: boolean;
  // Offer "copy SKU" only when the record has one.
  skuOptional?: boolean;
}

export function skuAsinMenu(record: { sku?: string | null; asin?: string | null }, options: MenuOptions): MenuKey[] {
  const keys: MenuKey[] = [];
  if (options.file) keys.push('file', 'divider');
  if (!options.skuOptional || record.sku) keys.push('copy-sku');
  if (record.asin) {
    keys.push('copy-asin');
    if (options.storefront) keys.push('divider', 'open');
  }
  while (keys.length > 0 && keys[keys.length - 1] === 'divider') keys.pop();
  return keys;
}

// A table exported as texts: one header per column, one text per cell.
export interface ExportColumn<T> {
  header: string;
  value: (record: T) => string | number | boolean | null | undefined;
}

// A cell as the web view writes the value as plain text (2.5 as "2.5"); absent as empty text.
export function cellText(value: string | number | boolean | null | undefined): string {
  return value === null || value === undefined ? '' : String(value);
}

export function exportTable<T>(
  columns: readonly ExportColumn<T>[],
  records: readonly T[],
): { headers: string[]; rows: string[][] } {
  return {
    headers: columns.map((column) => column.header),
    rows: records.map((record) => exportRow(columns, record)),
  };
}

// One record's cells.
export function exportRow<T>(columns: readonly ExportColumn<T>[], record: T): string[] {
  return columns.map((column) => cellText(column.value(record)));
}

// The date in universal time as year-month-day with hyphens.
export function utcDate(date: Date): string {
  return date.toISOString().slice(0, 10);
}
