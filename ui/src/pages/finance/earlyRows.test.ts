// @vitest-environment happy-dom
// The finance list pages draw the first rows of a large answer while it is
// still arriving: each table as soon as its own rows come, before the whole
// answer (and another command's) is known.
import { act, cleanup, render } from '@testing-library/react';
import { createElement, type ComponentType } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../../lib/deferred';
import type { ListOptions } from '../../services/api';
import type { ReimbursementClaim, ReplenishmentPlan, ReturnStats, TaxRegionView } from '../../services/records/finance';
import Inventory from '../Inventory';
import Reimbursement from '../Reimbursement';
import Returns from '../Returns';
import Tax from '../Tax';

// Every list call of the pages waits until the test settles it; its
// options (with `onRecords`) are kept by command.
const calls = new Map<string, { options?: ListOptions<unknown>; answer: ReturnType<typeof deferred<unknown>> }>();

function pending(command: string) {
  return (...args: unknown[]) => {
    const answer = deferred<unknown>();
    calls.set(command, { options: args[args.length - 1] as ListOptions<unknown> | undefined, answer });
    return answer.promise;
  };
}

vi.mock('../../services/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../services/api')>()),
  storeApi: { list: () => Promise.resolve([]), listWithDeleted: () => Promise.resolve([]) },
  returnsApi: { stats: pending('return_stats'), list: pending('list_returns') },
  inventoryApi: { plans: pending('replenishment_plans') },
  taxApi: { summary: pending('tax_summary') },
  claimsApi: { list: pending('list_claims') },
}));

afterEach(() => {
  cleanup();
  calls.clear();
});

const stat = (index: number): ReturnStats => ({
  sku: `SKU-${index}`,
  asin: `B0${index}`,
  totalQuantity: 3,
  refundLoss: 10,
  sellable: 2,
  unsellable: 1,
  unitsSold: 30,
  returnRate: 0.1,
  isAbnormal: true,
});

const plan = (index: number): ReplenishmentPlan => ({
  id: `plan-${index}`,
  storeId: 's1',
  sku: `SKU-${index}`,
  asin: null,
  available: 5,
  inbound: 0,
  reserved: 0,
  dailySales: 1,
  leadTimeDays: 30,
  safetyStockDays: 7,
  updatedAt: '2026-01-01 00:00:00',
  daysOfCover: 5,
  reorderPoint: 37,
  suggestedQty: 32,
  stockoutRisk: 'high',
});

const region = (index: number): TaxRegionView => ({
  id: `tax-${index}`,
  countryCode: `C${index}`,
  taxType: 'VAT',
  taxRate: 0.19,
  currency: 'EUR',
  sales: 1000,
  vatAmount: 160,
  facilitated: false,
  period: null,
  dueDate: null,
});

const claim = (index: number): ReimbursementClaim => ({
  id: `claim-${index}`,
  storeId: 's1',
  claimType: 'lost',
  sku: `SKU-${index}`,
  asin: null,
  quantity: 1,
  unitCost: 5,
  claimAmount: 5,
  eventDate: null,
  evidence: null,
  status: 'discovered',
  caseNumber: null,
  createdAt: '2026-01-01 00:00:00',
  updatedAt: '2026-01-01 00:00:00',
  windowDaysLeft: 30,
});

const rows = (table: string) =>
  [...document.querySelectorAll(`[data-testid=${table}] tbody tr.ant-table-row`)].map((row) => row.textContent ?? '');

describe('finance list pages', () => {
  it.each<[string, ComponentType, string, string, (index: number) => object, string]>([
    ['returns', Returns, 'return_stats', 'returns-table', stat, 'SKU-0'],
    ['inventory', Inventory, 'replenishment_plans', 'inventory-table', plan, 'SKU-0'],
    ['tax', Tax, 'tax_summary', 'tax-table', region, 'C0'],
    ['reimbursement', Reimbursement, 'list_claims', 'claims-table', claim, 'SKU-0'],
  ])('%s draws the first rows while its answer is still arriving', async (_, page, command, table, record, first) => {
    render(createElement(page));
    await act(async () => {});
    const call = calls.get(command);
    expect(call?.options?.onRecords).toBeTypeOf('function');
    expect(rows(table)).toEqual([]);
    await act(async () => call?.options?.onRecords?.([0, 1, 2].map(record)));
    const drawn = rows(table);
    expect(drawn).toHaveLength(3);
    expect(drawn[0]).toContain(first);
  });

  it("draws the returns table from its statistics without waiting for the return records", async () => {
    render(createElement(Returns));
    await act(async () => {});
    await act(async () => calls.get('return_stats')?.answer.resolve([stat(0), stat(1)]));
    expect(calls.get('list_returns')).toBeDefined();
    expect(rows('returns-table')).toHaveLength(2);
  });
});
