import { describe, expect, it } from 'vitest';
import { filterStores, marketplaceLabel, storeArg, storeChoices, storeLabel, storeStatus } from './stores';
import type { Store } from '../services/types';

describe('store vocabulary', () => {
  it.each([
    ['active', '良好', '正常', '已授权'],
    ['paused', '注意', '暂停', '已暂停'],
    ['error', '异常', '异常', '授权异常'],
    ['revoked', '失效', '已撤销', '已撤销'],
    ['pending', '失效', '已撤销', 'pending'],
    ['Active', '失效', '已撤销', 'Active'],
    ['toString', '失效', '已撤销', 'toString'],
  ])('%s', (status, health, dashboardTag, centerTag) => {
    const view = storeStatus(status);
    expect([view.health.text, view.dashboardTag.text, view.centerTag.text]).toEqual([health, dashboardTag, centerTag]);
  });

  it('labels stores and marketplaces', () => {
    const store = { id: 's1', displayName: '家居站', countryCode: 'US' } as Store;
    expect(storeLabel(store)).toBe('家居站（US）');
    expect(storeChoices([store])).toEqual([
      { value: 'all', label: '全部店铺' },
      { value: 's1', label: '家居站（US）' },
    ]);
    expect(storeChoices([store], false)).toHaveLength(1);
    expect(
      marketplaceLabel({ marketplaceId: 'A1', countryCode: 'DE', name: 'Germany', region: 'EU', currency: 'EUR', domain: '' }),
    ).toBe('DE · Germany（EU/EUR）');
  });
});

describe('filterStores', () => {
  const stores = [
    { id: 'a', displayName: 'Brindaro Home', sellerName: '示范卖家' },
    { id: 'b', displayName: '厨房站', sellerName: 'Kitchen Co' },
  ] as Store[];
  it.each([
    ['', ['a', 'b']],
    ['  ', ['a', 'b']],
    [' brindaro ', ['a']],
    ['KITCHEN', ['b']],
    ['示范', ['a']],
    ['none', []],
  ])('%o', (search, ids) => {
    expect(filterStores(stores, search).map((s) => s.id)).toEqual(ids);
  });
});

describe('store choice', () => {
  it('sends no store for "all" and the id otherwise', () => {
    expect(storeArg('all')).toBeUndefined();
    expect(storeArg('s-1')).toBe('s-1');
  });
});
