import { describe, expect, it } from 'vitest';
import { buildAuthInput, buildStoreUpdate, marketplaceFill, storeEditValues } from './inputs';
import type { Store } from '../services/types';

const FORM = {
  displayName: ' 家居旗舰店 ',
  marketplaceId: 'ATVPDKIKX0DER',
  region: 'NA',
  currency: 'USD',
  groupId: 'g1',
  lwaClientId: 'amzn1.application-oa2-client.x',
  lwaClientSecret: 'amzn1.oa2-cs.v1.y',
  refreshToken: 'Atzr|z',
};

describe('authorization input', () => {
  it('the wizard sends exactly its seven keys, values as typed', () => {
    const input = buildAuthInput(FORM, false);
    expect(Object.keys(input).sort()).toEqual(
      ['currency', 'displayName', 'lwaClientId', 'lwaClientSecret', 'marketplaceId', 'refreshToken', 'region'].sort(),
    );
    expect(input.displayName).toBe(' 家居旗舰店 ');
  });

  it.each([
    ['g1', { groupId: 'g1' }],
    [undefined, {}],
    [null, {}],
    ['', {}],
  ])('the store center sends group %o', (groupId, expected) => {
    const input = buildAuthInput({ ...FORM, groupId }, true);
    expect(Object.keys(input)).toHaveLength(7 + Object.keys(expected).length);
    expect(input.groupId).toBe((expected as { groupId?: string }).groupId);
  });

  it('fills region and currency from the marketplace', () => {
    const list = [{ marketplaceId: 'M1', countryCode: 'DE', name: 'Germany', region: 'EU', currency: 'EUR', domain: '' }];
    expect(marketplaceFill(list, 'M1')).toEqual({ region: 'EU', currency: 'EUR' });
    expect(marketplaceFill(list, 'M2')).toEqual({});
  });
});

describe('store edit input', () => {
  const store = {
    id: 's1',
    sellerId: 'sel',
    marketplaceId: 'M1',
    groupId: 'g1',
    displayName: '店',
    currency: 'EUR',
    status: 'paused',
    sortOrder: 2,
  } as Store;

  it('keeps the store position and the group', () => {
    expect(buildStoreUpdate(storeEditValues(store), store.sortOrder)).toEqual({
      sellerId: 'sel',
      marketplaceId: 'M1',
      groupId: 'g1',
      displayName: '店',
      currency: 'EUR',
      status: 'paused',
      sortOrder: 2,
    });
  });

  it('leaves a cleared group out', () => {
    const input = buildStoreUpdate({ ...storeEditValues(store), groupId: undefined }, 2);
    expect('groupId' in input).toBe(false);
    expect(input.sortOrder).toBe(2);
  });
});
