// Figures, filters and the purchase-order export of the inventory page.
import type { ReplenishmentPlan } from '../../services/records/finance';
import { exportTable, skuAsinMatcher, sumOf, tagOf, utcDate, type ExportColumn, type TagView } from './common';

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
  return {
    highRisk: plans.filter((plan) => plan.stockoutRisk === 'high').length,
    dueWithinWeek: plans.filter((plan) => plan.daysOfCover !== null && plan.daysOfCover <= 7 && needsStock(plan)).length,
    inbound: sumOf(plans, (plan) => plan.inbound),
    needStock: plans.filter(needsStock).length,
  };
}

export function filterPlans(plans: readonly ReplenishmentPlan[], search: string, onlyNeedStock: boolean): ReplenishmentPlan[] {
  const matches = skuAsinMatcher(search);
  return plans.filter((plan) => (!onlyNeedStock || needsStock(plan)) && matches(plan));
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
  const due = plans.filter(needsStock);
  if (due.length === 0) return null;
  return { filename: `采购单_${utcDate(now)}.csv`, ...exportTable(PURCHASE_ORDER_COLUMNS, due) };
}
