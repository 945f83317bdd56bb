import { describe, expect, it } from 'vitest';
import type { AdSearchTerm, AdSuggestion } from '../../services/records/ads';
import { finish } from '../../lib/slices';
import {
  acosText,
  acosView,
  filterTerms,
  indexSuggestions,
  percentText,
  ppcAmounts,
  storeSumsTask,
  suggestionFiguresTask,
  suggestionTag,
  termMenuKeys,
} from './logic';

function term(searchTerm: string, over: Partial<AdSearchTerm> = {}): AdSearchTerm {
  return {
    id: searchTerm,
    storeId: 's1',
    campaign: null,
    adGroup: null,
    searchTerm,
    impressions: 0,
    clicks: 0,
    spend: 0,
    sales: 0,
    orders: 0,
    acos: null,
    reportDate: null,
    ...over,
  };
}

function suggestion(searchTerm: string, kind: string): AdSuggestion {
  return { searchTerm, kind, reason: '', metric: 0 };
}

describe('acos cell', () => {
  it.each([
    ['spend without orders', { orders: 0, spend: 3.5, acos: null }, '∞', 'danger'],
    ['spend without orders, with acos', { orders: 0, spend: 3.5, acos: 0.1 }, '∞', 'danger'],
    ['no orders, no spend, no acos', { orders: 0, spend: 0, acos: null }, '—', 'muted'],
    ['no orders, no spend, an acos', { orders: 0, spend: 0, acos: 0.1 }, '10.0%', 'success'],
    ['above 0.25', { orders: 2, spend: 10, acos: 0.2501 }, '25.0%', 'danger'],
    ['exactly 0.25', { orders: 2, spend: 10, acos: 0.25 }, '25.0%', 'warning'],
    ['above 0.2', { orders: 2, spend: 10, acos: 0.21 }, '21.0%', 'warning'],
    ['exactly 0.2', { orders: 2, spend: 10, acos: 0.2 }, '20.0%', 'success'],
    ['with orders, no acos', { orders: 1, spend: 10, acos: null }, '—', 'muted'],
  ])('%s', (_, values, text, tone) => {
    expect(acosView(values)).toEqual({ text, tone });
  });
});

describe('suggestions', () => {
  it.each([
    ['negate', '否定', 'error'],
    ['bid_down', '降价', 'warning'],
    ['harvest', '收割→精准', 'success'],
    ['bid_up', 'bid_up', 'default'],
    ['toString', 'toString', 'default'],
  ])('tag of %s', (kind, text, tone) => {
    expect(suggestionTag(kind)).toEqual({ text, tone });
  });

  it('indexes by term, the later suggestion winning, and filters by segment', () => {
    const terms = [term('a'), term('b'), term('c')];
    const index = indexSuggestions([suggestion('a', 'negate'), suggestion('b', 'harvest'), suggestion('a', 'harvest')]);
    expect(index.get('a')?.kind).toBe('harvest');
    expect(filterTerms(terms, index, 'all').map((t) => t.searchTerm)).toEqual(['a', 'b', 'c']);
    expect(filterTerms(terms, index, 'harvest').map((t) => t.searchTerm)).toEqual(['a', 'b']);
    expect(filterTerms(terms, index, 'negate')).toEqual([]);
  });
});

describe('totals', () => {
  const currencies: Record<string, string> = { us: 'USD', us2: 'USD', de: 'EUR', jp: 'JPY' };
  const amounts = (terms: AdSearchTerm[]) => ppcAmounts(finish(storeSumsTask(terms)), (storeId) => currencies[storeId]);

  it('counts suggestions by kind', () => {
    const figures = finish(
      suggestionFiguresTask([suggestion('b', 'negate'), suggestion('a', 'harvest'), suggestion('c', 'bid_down'), suggestion('d', 'negate')]),
    );
    expect(figures).toMatchObject({ count: 4, harvestCount: 1, negateCount: 2 });
    expect(figures.index.get('d')?.kind).toBe('negate');
  });

  it('sums spend and sales per currency, never across currencies', () => {
    const sums = amounts([
      term('a', { storeId: 'us', spend: 30, sales: 100 }),
      term('b', { storeId: 'us2', spend: 12.5, sales: 0 }),
      term('c', { storeId: 'de', spend: 5, sales: Number.NaN }),
    ]);
    expect(sums.perCurrency).toEqual([
      { currency: 'EUR', spend: 5, sales: 0, acosPercent: 0 },
      { currency: 'USD', spend: 42.5, sales: 100, acosPercent: 42.5 },
    ]);
  });

  it.each<[string, AdSearchTerm[], string]>([
    ['no terms', [], '0.0%'],
    ['spend without sales', [term('a', { storeId: 'us', spend: 8 })], '0.0%'],
    ['one currency over two stores', [term('a', { storeId: 'us', spend: 30, sales: 100 }), term('b', { storeId: 'us2', spend: 12.5 })], '42.5%'],
    // A JP term of ¥150,000 over ¥200,000 beside dollar and euro terms: 75.0% for yen, not the mixed 74.7%.
    [
      'three currencies',
      [
        term('us', { storeId: 'us', spend: 1076, sales: 4000 }),
        term('de', { storeId: 'de', spend: 538, sales: 2000 }),
        term('jp', { storeId: 'jp', spend: 150_000, sales: 200_000 }),
      ],
      'EUR 26.9% · JPY 75.0% · USD 26.9%',
    ],
  ])('average ACOS with %s', (_, terms, text) => {
    expect(acosText(amounts(terms))).toBe(text);
  });

  it('writes percentages with one decimal', () => {
    expect(percentText(42.5)).toBe('42.5%');
    expect(percentText(0)).toBe('0.0%');
  });
});

describe('row menu', () => {
  it('offers the campaign copy only with a campaign', () => {
    expect(termMenuKeys({ campaign: 'SP-Auto' })).toEqual(['copy-term', 'copy-campaign', null, 'search']);
    expect(termMenuKeys({ campaign: null })).toEqual(['copy-term', null, 'search']);
    expect(termMenuKeys({ campaign: '' })).toEqual(['copy-term', null, 'search']);
  });
});
