import { describe, expect, it } from 'vitest';
import type { ReplenishmentPlan } from '../../services/records/finance';
import { coverView, filterPlans, inventoryFigures, purchaseOrder, riskTag } from './inventory';

function plan(overrides: Partial<ReplenishmentPlan>): ReplenishmentPlan {
  return {
    id: overrides.sku ?? 'id',
    storeId: 's1',
    sku: 'SKU',
    asin: null,
    available: 0,
    inbound: 0,
    reserved: 0,
    dailySales: 0,
    leadTimeDays: 30,
    safetyStockDays: 14,
    updatedAt: '2026-06-01 10:00:00',
    daysOfCover: null,
    reorderPoint: 0,
    suggestedQty: 0,
    stockoutRisk: 'low',
    ...overrides,
  };
}

const PLANS = [
  plan({ sku: 'US-1001', asin: 'B0DEMO0001', inbound: 300, dailySales: 42, daysOfCover: 10, suggestedQty: 1000, stockoutRisk: 'high' }),
  plan({ sku: 'US-1002', asin: 'B0DEMO0002', inbound: 1200, daysOfCover: 7, suggestedQty: 5, stockoutRisk: 'high' }),
  plan({ sku: 'US-1003', inbound: 0, daysOfCover: 7, suggestedQty: 0, stockoutRisk: 'medium' }),
  plan({ sku: 'US-1004', inbound: 5, daysOfCover: null, suggestedQty: 3 }),
  plan({ sku: 'US-1005', inbound: 1, daysOfCover: 0, suggestedQty: 2.5 }),
];

describe('inventory figures', () => {
  it('counts risk, the week due, inbound units and SKUs to restock', () => {
    expect(inventoryFigures(PLANS)).toEqual({ highRisk: 2, dueWithinWeek: 2, inbound: 1506, needStock: 4 });
  });
  it('is all zero without plans', () => {
    expect(inventoryFigures([])).toEqual({ highRisk: 0, dueWithinWeek: 0, inbound: 0, needStock: 0 });
  });
});

describe('plan filter', () => {
  it.each([
    ['', false, ['US-1001', 'US-1002', 'US-1003', 'US-1004', 'US-1005']],
    ['', true, ['US-1001', 'US-1002', 'US-1004', 'US-1005']],
    ['b0demo0002', false, ['US-1002']],
    ['100', true, ['US-1001', 'US-1002', 'US-1004', 'US-1005']],
    ['1003', true, []],
  ])('search %o only-need %o', (search, onlyNeed, skus) => {
    expect(filterPlans(PLANS, search, onlyNeed).map((p) => p.sku)).toEqual(skus);
  });
});

describe('days of cover and risk', () => {
  it.each([
    [{ daysOfCover: 24.6, stockoutRisk: 'high' }, { text: '25 天', tone: 'danger' }],
    [{ daysOfCover: 35, stockoutRisk: 'medium' }, { text: '35 天', tone: 'warning' }],
    [{ daysOfCover: 50.4, stockoutRisk: 'low' }, { text: '50 天', tone: 'success' }],
    [{ daysOfCover: 50.4, stockoutRisk: 'odd' }, { text: '50 天', tone: 'success' }],
    [{ daysOfCover: null, stockoutRisk: 'low' }, { text: '—' }],
  ] as const)('%o', (input, expected) => {
    expect(coverView(input)).toEqual(expected);
  });
  it.each([
    ['high', '高', 'error'],
    ['medium', '中', 'warning'],
    ['low', '充足', 'success'],
    ['unknown', 'unknown', 'default'],
  ])('risk %s', (risk, text, color) => {
    expect(riskTag(risk)).toEqual({ text, color });
  });
});

describe('purchase order', () => {
  it('holds every plan that needs stock, whatever the page shows, with plain number texts', () => {
    const order = purchaseOrder(PLANS, new Date('2026-12-14T23:59:00Z'));
    expect(order?.filename).toBe('采购单_2026-12-14.csv');
    expect(order?.headers).toEqual(['SKU', 'ASIN', '可售', '在途', '日均销量', '建议采购量', '断货风险']);
    expect(order?.rows.map((row) => row[0])).toEqual(['US-1001', 'US-1002', 'US-1004', 'US-1005']);
    expect(order?.rows[0]).toEqual(['US-1001', 'B0DEMO0001', '0', '300', '42', '1000', 'high']);
    expect(order?.rows[3]).toEqual(['US-1005', '', '0', '1', '0', '2.5', 'low']);
  });
  it('is none when nothing needs stock', () => {
    expect(purchaseOrder([plan({ suggestedQty: 0 })], new Date())).toBeNull();
    expect(purchaseOrder([], new Date())).toBeNull();
  });
});
