// Figures, filters and views of the advertising page, free of React.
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

// Suggestions by search term; with two for one term the later one counts.
export function indexSuggestions(suggestions: readonly AdSuggestion[]): Map<string, AdSuggestion> {
  const index = new Map<string, AdSuggestion>();
  for (const suggestion of suggestions) index.set(suggestion.searchTerm, suggestion);
  return index;
}

export function filterTerms(
  terms: readonly AdSearchTerm[],
  index: ReadonlyMap<string, AdSuggestion>,
  segment: TermSegment,
): AdSearchTerm[] {
  if (segment === 'all') return [...terms];
  return terms.filter((term) => index.get(term.searchTerm)?.kind === segment);
}

export interface PpcTotals {
  spend: number;
  sales: number;
  // Average ACOS in percent; 0 when there were no sales.
  acosPercent: number;
  suggestionCount: number;
  harvestCount: number;
  negateCount: number;
}

function finite(value: number): number {
  return Number.isFinite(value) ? value : 0;
}

export function ppcTotals(terms: readonly AdSearchTerm[], suggestions: readonly AdSuggestion[]): PpcTotals {
  const spend = terms.reduce((sum, term) => sum + finite(term.spend), 0);
  const sales = terms.reduce((sum, term) => sum + finite(term.sales), 0);
  return {
    spend,
    sales,
    acosPercent: sales > 0 ? (spend / sales) * 100 : 0,
    suggestionCount: suggestions.length,
    harvestCount: suggestions.filter((s) => s.kind === 'harvest').length,
    negateCount: suggestions.filter((s) => s.kind === 'negate').length,
  };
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
