// Figures, filters and the purchase-order export of the inventory page.
import type { ReplenishmentPlan } from '../../services/records/finance';
import { checkpoint, filterOf, finish, type SlicedTask } from '../../lib/slices';
import { exportRow, skuAsinMatcher, tagOf, utcDate, type ExportColumn, type TagView } from './common';

export const RISK_TAGS: Readonly<Record<string, TagView>> = {
  high: { text: '高', color: 'error' },
  medium: { text: '中', color: 'warning' },
  low: { text: '充足', color: 'success' },
};

export function riskTag(risk: string): TagView {
  return tagOf(RISK_TAGS, risk);
}

export function needsStock(plan: ReplenishmentPlan): boolean {
  return plan.suggestedQty > 0;
}

export interface InventoryFigures {
  highRisk: number;
  dueWithinWeek: number;
  inbound: number;
  needStock: number;
}

export function inventoryFigures(plans: readonly ReplenishmentPlan[]): InventoryFigures {
  return finish(inventoryFiguresTask(plans));
}

// The four figures in one pass, in slices.
export function* inventoryFiguresTask(plans: readonly ReplenishmentPlan[]): SlicedTask<InventoryFigures> {
  const figures: InventoryFigures = { highRisk: 0, dueWithinWeek: 0, inbound: 0, needStock: 0 };
  for (let index = 0; index < plans.length; index += 1) {
    const plan = plans[index];
    if (plan.stockoutRisk === 'high') figures.highRisk += 1;
    if (needsStock(plan)) {
      figures.needStock += 1;
      if (plan.daysOfCover !== null && plan.daysOfCover <= 7) figures.dueWithinWeek += 1;
    }
    figures.inbound += plan.inbound;
    if (checkpoint(index)) yield;
  }
  return figures;
}

export function filterPlans(plans: readonly ReplenishmentPlan[], search: string, onlyNeedStock: boolean): ReplenishmentPlan[] {
  return [...finish(filterPlansTask(plans, search, onlyNeedStock))];
}

// The plans shown for a search and the checkbox; the answer itself when neither narrows it.
export function* filterPlansTask(
  plans: readonly ReplenishmentPlan[],
  search: string,
  onlyNeedStock: boolean,
): SlicedTask<readonly ReplenishmentPlan[]> {
  if (!onlyNeedStock && search.trim() === '') return plans;
  const matches = skuAsinMatcher(search);
  return yield* filterOf(plans, (plan) => (!onlyNeedStock || needsStock(plan)) && matches(plan));
}

export type CoverTone = 'danger' | 'warning' | 'success';

// The days of cover rounded with " 天", toned by the risk; absent as "—".
export function coverView(plan: Pick<ReplenishmentPlan, 'daysOfCover' | 'stockoutRisk'>): { text: string; tone?: CoverTone } {
  if (plan.daysOfCover === null || plan.daysOfCover === undefined) return { text: '—' };
  const tone: CoverTone = plan.stockoutRisk === 'high' ? 'danger' : plan.stockoutRisk === 'medium' ? 'warning' : 'success';
  return { text: `${Math.round(plan.daysOfCover)} 天`, tone };
}

export const PURCHASE_ORDER_COLUMNS: readonly ExportColumn<ReplenishmentPlan>[] = [
  { header: 'SKU', value: (plan) => plan.sku },
  { header: 'ASIN', value: (plan) => plan.asin },
  { header: '可售', value: (plan) => plan.available },
  { header: '在途', value: (plan) => plan.inbound },
  { header: '日均销量', value: (plan) => plan.dailySales },
  { header: '建议采购量', value: (plan) => plan.suggestedQty },
  { header: '断货风险', value: (plan) => plan.stockoutRisk },
];

export interface PurchaseOrder {
  filename: string;
  headers: string[];
  rows: string[][];
}

// Every loaded plan that needs stock (search and filters do not narrow it);
// none when nothing needs stock.
export function purchaseOrder(plans: readonly ReplenishmentPlan[], now: Date): PurchaseOrder | null {
  return finish(purchaseOrderTask(plans, now));
}

export function* purchaseOrderTask(plans: readonly ReplenishmentPlan[], now: Date): SlicedTask<PurchaseOrder | null> {
  const due = yield* filterOf(plans, needsStock);
  if (due.length === 0) return null;
  const rows: string[][] = [];
  for (let index = 0; index < due.length; index += 1) {
    rows.push(exportRow(PURCHASE_ORDER_COLUMNS, due[index]));
    if (checkpoint(index)) yield;
  }
  return { filename: `采购单_${utcDate(now)}.csv`, headers: PURCHASE_ORDER_COLUMNS.map((column) => column.header), rows };
}
