import { describe, expect, it } from 'vitest';
import type { ReimbursementClaim } from '../../services/records/finance';
import { claimAmounts, claimFigures, claimStatusTag, claimTypeTag, filterClaims, windowView } from './claims';

function claim(id: string, status: string, claimAmount: number, windowDaysLeft: number | null): ReimbursementClaim {
  return {
    id,
    storeId: 's1',
    claimType: 'lost',
    sku: null,
    asin: null,
    quantity: 1,
    unitCost: claimAmount,
    claimAmount,
    eventDate: null,
    evidence: null,
    status,
    caseNumber: null,
    createdAt: '2026-06-01 10:00:00',
    updatedAt: '2026-06-01 10:00:00',
    windowDaysLeft,
  };
}

const CLAIMS = [
  claim('a', 'discovered', 78, 0),
  claim('b', 'filed', 22, 7),
  claim('c', 'approved', 100, 8),
  claim('d', 'reimbursed', 40.5, null),
  claim('e', 'expired', 13, -1),
  claim('f', 'discovered', 5, null),
  claim('g', 'rejected', 9, 3),
];

describe('claim figures', () => {
  it('sums pending and recovered amounts, counts claims in progress and windows closing within 7 days', () => {
    expect(claimFigures(CLAIMS)).toEqual({ pendingAmount: 105, recovered: 40.5, inProgress: 2, closing: 3 });
  });
  it('does not count a window of -1 day, counts 0', () => {
    expect(claimFigures([claim('x', 'expired', 1, -1)]).closing).toBe(0);
    expect(claimFigures([claim('x', 'discovered', 1, 0)]).closing).toBe(1);
  });
});

describe('claim filter', () => {
  it.each([
    ['all', ['a', 'b', 'c', 'd', 'e', 'f', 'g']],
    ['discovered', ['a', 'f']],
    ['closing', ['a', 'b', 'g']],
  ] as const)('%s', (filter, ids) => {
    expect(filterClaims(CLAIMS, filter).map((c) => c.id)).toEqual(ids);
  });
});

describe('claim window', () => {
  it.each([
    [null, { text: '—' }],
    [-1, { text: '已关', tone: 'muted' }],
    [0, { text: '0 天', tone: 'danger' }],
    [7, { text: '7 天', tone: 'danger' }],
    [8, { text: '8 天', tone: 'warning' }],
    [14, { text: '14 天', tone: 'warning' }],
    [15, { text: '15 天', tone: undefined }],
  ])('%o days', (days, expected) => {
    expect(windowView(days)).toEqual(expected);
  });
});

describe('claim tags', () => {
  it.each([
    [claimTypeTag, 'lost', '仓内丢失', 'error'],
    [claimTypeTag, 'damaged', '运损', 'orange'],
    [claimTypeTag, 'fee_discrepancy', '多扣费用', 'blue'],
    [claimTypeTag, 'overcharge', '费用差异', 'blue'],
    [claimTypeTag, 'lost_warehouse', 'lost_warehouse', 'default'],
    [claimStatusTag, 'discovered', '待提交', 'warning'],
    [claimStatusTag, 'filed', '已提交', 'blue'],
    [claimStatusTag, 'approved', '已批准', 'cyan'],
    [claimStatusTag, 'reimbursed', '已赔付', 'success'],
    [claimStatusTag, 'rejected', '已驳回', 'default'],
    [claimStatusTag, 'expired', '窗口已关', 'default'],
    [claimStatusTag, 'pending', 'pending', 'default'],
  ])('%o %s', (tag, value, text, color) => {
    expect(tag(value)).toEqual({ text, color });
  });
});

describe('claim amounts per currency', () => {
  it('sums pending and recovered claims per store currency', () => {
    const currencies: Record<string, string> = { s1: 'USD', s2: 'EUR' };
    const claims = [
      ...CLAIMS,
      { ...claim('h', 'discovered', 50, 20), storeId: 's2' },
      { ...claim('i', 'reimbursed', 9, null), storeId: 's2' },
    ];
    expect(claimAmounts(claims, (storeId) => currencies[storeId])).toEqual({
      pending: [
        { currency: 'EUR', amount: 50 },
        { currency: 'USD', amount: 105 },
      ],
      recovered: [
        { currency: 'EUR', amount: 9 },
        { currency: 'USD', amount: 40.5 },
      ],
    });
  });
});
