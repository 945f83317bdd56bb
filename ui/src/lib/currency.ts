// Money in its own currency. Amounts of different currencies are never added:
// a figure over records of several currencies shows one amount per currency.
import type { Store } from '../services/types';
import { grouped } from './format';

// Signs that name one currency only: "$" is the US dollar's, and the other
// dollars of the marketplaces carry their country's letters.
const SIGNS: Readonly<Record<string, string>> = { USD: '$', EUR: '€', GBP: '£', JPY: '¥', CAD: 'C$', MXN: 'MX$' };

// Amounts of a record whose currency nobody knows are taken as dollars.
export const DEFAULT_CURRENCY = 'USD';

// A currency code as stores and records may hold it (" eur "), in the form we compare and group by.
export function currencyCode(code: string | null | undefined): string | undefined {
  const normal = (code ?? '').trim().toUpperCase();
  return normal === '' ? undefined : normal;
}

// The sign of a currency: its own, else its code and a no-break space ("PLN 1,798"),
// never the sign of another currency; `fallback` for an amount without a currency.
export function currencySign(code: string | null | undefined, fallback = '$'): string {
  const normal = currencyCode(code);
  if (normal === undefined) return fallback;
  return Object.hasOwn(SIGNS, normal) ? SIGNS[normal] : `${normal}\u00a0`;
}

export interface MoneyOptions {
  // "signed" puts the minus before the sign (-$1,235), "plain" after it ($-1,235).
  style?: 'signed' | 'plain';
  // Most decimals shown.
  decimals?: 0 | 2;
  // Sign of an amount without a currency.
  fallbackSign?: string;
}

function present(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function money(value: number | null | undefined, currency: string | null | undefined, options: MoneyOptions = {}): string {
  if (!present(value)) return '—';
  const { style = 'plain', decimals = 0, fallbackSign = '$' } = options;
  const sign = currencySign(currency, fallbackSign);
  if (style === 'signed') return `${value < 0 ? '-' : ''}${sign}${grouped(Math.abs(value), decimals)}`;
  return `${sign}${grouped(value, decimals)}`;
}

// A price: "—" when absent, else the sign ("$" without a currency) and at most two decimals.
export function price(value: number | null | undefined, currency?: string | null): string {
  return money(value, currency, { decimals: 2 });
}

// A tax amount: "€" without a currency, no decimals.
export function taxAmount(value: number | null | undefined, currency?: string | null): string {
  return money(value, currency, { fallbackSign: '€' });
}

export interface CurrencyAmount {
  currency: string;
  amount: number;
}

// Sums per currency in code order. A record without a currency of its own is
// counted in `fallback`.
export function sumByCurrency<T>(
  records: readonly T[],
  currencyOf: (record: T) => string | null | undefined,
  amountOf: (record: T) => number,
  fallback = DEFAULT_CURRENCY,
): CurrencyAmount[] {
  const sums = new Map<string, number>();
  for (const record of records) {
    const currency = currencyCode(currencyOf(record)) ?? fallback;
    sums.set(currency, (sums.get(currency) ?? 0) + amountOf(record));
  }
  return [...sums.entries()]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([currency, amount]) => ({ currency, amount }));
}

// Between the amounts of a figure over several currencies.
export const AMOUNT_SEPARATOR = ' · ';

// The pieces of a figure over several currencies, each amount with the
// separator after it (["€3,960 ·", "¥2,255 ·", "$1,676"]): a line may break
// between two pieces but never inside an amount. One piece for any other figure.
export function amountPieces(value: string): string[] {
  const amounts = value.split(AMOUNT_SEPARATOR);
  const last = AMOUNT_SEPARATOR.trimEnd();
  return amounts.map((amount, index) => (index < amounts.length - 1 ? `${amount}${last}` : amount));
}

// A figure smaller than `size` when it holds amounts of several currencies, so they fit a card's line.
export function figureSize(value: unknown, size: number): number {
  return typeof value === 'string' && value.includes(AMOUNT_SEPARATOR) ? Math.round(size * 0.75) : size;
}

// One amount per currency, joined by " · " ("€3,960 · ¥2,255 · $1,676").
// Currencies whose sum is 0 are left out; with none left the figure is 0 in
// `zeroCurrency`.
export function moneyTotals(
  totals: readonly CurrencyAmount[],
  zeroCurrency: string | undefined,
  options: MoneyOptions = {},
): string {
  const shown = totals.filter((total) => total.amount !== 0);
  if (shown.length === 0) return money(0, zeroCurrency, options);
  return shown.map((total) => money(total.amount, total.currency, options)).join(AMOUNT_SEPARATOR);
}

// The currency of the store with this id, when the list holds it.
export function storeCurrency(stores: readonly Pick<Store, 'id' | 'currency'>[], storeId: string | null | undefined): string | undefined {
  if (!storeId) return undefined;
  return currencyCode(stores.find((store) => store.id === storeId)?.currency);
}

// The one currency of a store choice: the chosen store's, or for all stores
// the currency they share; none when they differ or are unknown.
export function scopeCurrency(
  stores: readonly Pick<Store, 'id' | 'currency'>[],
  storeId: string | undefined,
): string | undefined {
  if (storeId !== undefined) return storeCurrency(stores, storeId);
  const codes = new Set(stores.map((store) => currencyCode(store.currency)));
  if (codes.size !== 1) return undefined;
  return [...codes][0];
}
