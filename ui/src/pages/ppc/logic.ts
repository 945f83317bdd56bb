// Figures, filters and views of the advertising page, free of React.
import { AMOUNT_SEPARATOR } from '../../lib/currency';
import { checkpoint, filterOf, finish, type SlicedTask } from '../../lib/slices';
import type { AdSearchTerm, AdSuggestion } from '../../services/records/ads';

// The ACOS target the suggestions are derived at.
export const ACOS_TARGET = 0.2;

export type TermSegment = 'all' | 'harvest' | 'negate';

export const SEGMENTS: { value: TermSegment; label: string }[] = [
  { value: 'all', label: '全部' },
  { value: 'harvest', label: '可收割' },
  { value: 'negate', label: '建议否定' },
];

export type Tone = 'success' | 'warning' | 'error' | 'default';

const SUGGESTION_TAGS: Record<string, { text: string; tone: Tone }> = {
  negate: { text: '否定', tone: 'error' },
  bid_down: { text: '降价', tone: 'warning' },
  harvest: { text: '收割→精准', tone: 'success' },
};

// The tag of a suggestion kind; an unknown kind shows its own text.
export function suggestionTag(kind: string): { text: string; tone: Tone } {
  return Object.hasOwn(SUGGESTION_TAGS, kind) ? SUGGESTION_TAGS[kind] : { text: kind, tone: 'default' };
}

export interface SuggestionFigures {
  // Suggestions by search term; with two for one term the later one counts.
  index: Map<string, AdSuggestion>;
  count: number;
  harvestCount: number;
  negateCount: number;
}

export function* suggestionFiguresTask(suggestions: readonly AdSuggestion[]): SlicedTask<SuggestionFigures> {
  const index = new Map<string, AdSuggestion>();
  let harvestCount = 0;
  let negateCount = 0;
  for (let position = 0; position < suggestions.length; position += 1) {
    const suggestion = suggestions[position];
    index.set(suggestion.searchTerm, suggestion);
    if (suggestion.kind === 'harvest') harvestCount += 1;
    else if (suggestion.kind === 'negate') negateCount += 1;
    if (checkpoint(position)) yield;
  }
  return { index, count: suggestions.length, harvestCount, negateCount };
}

export function indexSuggestions(suggestions: readonly AdSuggestion[]): Map<string, AdSuggestion> {
  return finish(suggestionFiguresTask(suggestions)).index;
}

// The terms of a segment, in the answer's order ("全部" is the answer itself).
export function* filterTermsTask(
  terms: readonly AdSearchTerm[],
  index: ReadonlyMap<string, AdSuggestion>,
  segment: TermSegment,
): SlicedTask<readonly AdSearchTerm[]> {
  if (segment === 'all') return terms;
  return yield* filterOf(terms, (term) => index.get(term.searchTerm)?.kind === segment);
}

export function filterTerms(
  terms: readonly AdSearchTerm[],
  index: ReadonlyMap<string, AdSuggestion>,
  segment: TermSegment,
): AdSearchTerm[] {
  return [...finish(filterTermsTask(terms, index, segment))];
}

export interface SpendAndSales {
  spend: number;
  sales: number;
}

function finite(value: number): number {
  return Number.isFinite(value) ? value : 0;
}

// Spend and sales summed per store (the stores' currencies are applied afterwards, see `ppcAmounts`).
export function* storeSumsTask(terms: readonly AdSearchTerm[]): SlicedTask<Map<string, SpendAndSales>> {
  const sums = new Map<string, SpendAndSales>();
  for (let position = 0; position < terms.length; position += 1) {
    const term = terms[position];
    let sum = sums.get(term.storeId);
    if (!sum) {
      sum = { spend: 0, sales: 0 };
      sums.set(term.storeId, sum);
    }
    sum.spend += finite(term.spend);
    sum.sales += finite(term.sales);
    if (checkpoint(position)) yield;
  }
  return sums;
}

export interface PpcAmounts {
  // Per currency, in code order: spend, sales, and the average ACOS of that currency in percent.
  perCurrency: (SpendAndSales & { currency: string; acosPercent: number })[];
}

// Spend and sales per currency of the stores, and each currency's average
// ACOS (its spend divided by its sales; 0 without sales): amounts of
// different currencies are never added.
export function ppcAmounts(storeSums: ReadonlyMap<string, SpendAndSales>, currencyOf: (storeId: string) => string): PpcAmounts {
  const sums = new Map<string, SpendAndSales>();
  for (const [storeId, sum] of storeSums) {
    const currency = currencyOf(storeId);
    const total = sums.get(currency) ?? { spend: 0, sales: 0 };
    sums.set(currency, { spend: total.spend + sum.spend, sales: total.sales + sum.sales });
  }
  return {
    perCurrency: [...sums]
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([currency, { spend, sales }]) => ({ currency, spend, sales, acosPercent: sales > 0 ? (spend / sales) * 100 : 0 })),
  };
}

// The average ACOS figure: one percentage for one currency (0.0% with no
// terms), else one per currency that has spend or sales, each after its code
// ("EUR 26.9% · JPY 75.0% · USD 26.9%").
export function acosText(amounts: PpcAmounts): string {
  const shown = amounts.perCurrency.filter((sum) => sum.spend !== 0 || sum.sales !== 0);
  if (shown.length === 0) return percentText(amounts.perCurrency[0]?.acosPercent ?? 0);
  if (shown.length === 1) return percentText(shown[0].acosPercent);
  return shown.map((sum) => `${sum.currency} ${percentText(sum.acosPercent)}`).join(AMOUNT_SEPARATOR);
}

export function percentText(percent: number): string {
  return `${percent.toFixed(1)}%`;
}

export type AcosTone = 'danger' | 'warning' | 'success' | 'muted';

// The ACOS cell: "∞" for spend without orders, else the rate coloured
// against the target band.
export function acosView(term: Pick<AdSearchTerm, 'orders' | 'spend' | 'acos'>): { text: string; tone: AcosTone } {
  if (term.orders === 0 && term.spend > 0) return { text: '∞', tone: 'danger' };
  if (term.acos === null || term.acos === undefined || !Number.isFinite(term.acos)) return { text: '—', tone: 'muted' };
  const text = `${(term.acos * 100).toFixed(1)}%`;
  if (term.acos > 0.25) return { text, tone: 'danger' };
  if (term.acos > 0.2) return { text, tone: 'warning' };
  return { text, tone: 'success' };
}

export type TermMenuKey = 'copy-term' | 'copy-campaign' | 'search';

// The right-click menu entries of a search-term row, in order; null is a divider.
export function termMenuKeys(term: Pick<AdSearchTerm, 'campaign'>): (TermMenuKey | null)[] {
  const keys: (TermMenuKey | null)[] = ['copy-term'];
  if (term.campaign) keys.push('copy-campaign');
  keys.push(null, 'search');
  return keys;
}
