import { describe, expect, it } from 'vitest';
import type { AdSearchTerm, AdSuggestion } from '../../services/records/ads';
import { acosView, filterTerms, indexSuggestions, percentText, ppcTotals, suggestionTag, termMenuKeys } from './logic';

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
  it('sums spend and sales and counts suggestions by kind', () => {
    const totals = ppcTotals(
      [term('a', { spend: 30, sales: 100 }), term('b', { spend: 12.5, sales: 0 })],
      [suggestion('b', 'negate'), suggestion('a', 'harvest'), suggestion('c', 'bid_down'), suggestion('d', 'negate')],
    );
    expect(totals).toEqual({ spend: 42.5, sales: 100, acosPercent: 42.5, suggestionCount: 4, harvestCount: 1, negateCount: 2 });
    expect(percentText(totals.acosPercent)).toBe('42.5%');
  });

  it('reads 0 ACOS without sales', () => {
    const totals = ppcTotals([term('a', { spend: 8, sales: 0 })], []);
    expect(totals.acosPercent).toBe(0);
    expect(percentText(totals.acosPercent)).toBe('0.0%');
    expect(ppcTotals([], []).acosPercent).toBe(0);
  });
});

describe('row menu', () => {
  it('offers the campaign copy only with a campaign', () => {
    expect(termMenuKeys({ campaign: 'SP-Auto' })).toEqual(['copy-term', 'copy-campaign', null, 'search']);
    expect(termMenuKeys({ campaign: null })).toEqual(['copy-term', null, 'search']);
    expect(termMenuKeys({ campaign: '' })).toEqual(['copy-term', null, 'search']);
  });
});
