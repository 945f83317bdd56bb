// Inventory, return, reimbursement and tax records as the commands answer them.

export interface InventoryItem {
  id: string;
  storeId: string;
  sku: string;
  asin: string | null;
  available: number;
  inbound: number;
  reserved: number;
  dailySales: number;
  leadTimeDays: number;
  safetyStockDays: number;
  updatedAt: string;
}

// "high", "medium" or "low"; kept open so an unexpected word still shows.
export type StockoutRisk = 'high' | 'medium' | 'low' | (string & {});

export interface ReplenishmentPlan extends InventoryItem {
  daysOfCover: number | null;
  reorderPoint: number;
  suggestedQty: number;
  stockoutRisk: StockoutRisk;
}

export interface ReturnRecord {
  id: string;
  storeId: string;
  sku: string | null;
  asin: string | null;
  reason: string | null;
  quantity: number;
  refundAmount: number;
  sellable: number;
  unsellable: number;
  unitsSold: number;
  reportDate: string | null;
}

export interface ReturnStats {
  sku: string;
  asin: string | null;
  totalQuantity: number;
  refundLoss: number;
  sellable: number;
  unsellable: number;
  unitsSold: number;
  returnRate: number | null;
  isAbnormal: boolean;
}

export type ClaimStatus = 'discovered' | 'filed' | 'approved' | 'reimbursed' | 'rejected' | 'expired' | (string & {});

export interface ReimbursementClaim {
  id: string;
  storeId: string;
  claimType: string;
  sku: string | null;
  asin: string | null;
  quantity: number;
  unitCost: number;
  claimAmount: number;
  eventDate: string | null;
  evidence: string | null;
  status: ClaimStatus;
  caseNumber: string | null;
  createdAt: string;
  updatedAt: string;
  windowDaysLeft: number | null;
}

export interface TaxRecord {
  id: string;
  storeId: string;
  countryCode: string;
  taxType: string;
  taxRate: number;
  grossSales: number;
  currency: string;
  facilitated: boolean;
  period: string | null;
  dueDate: string | null;
}

export type TaxBasis = 'gross' | 'net';

export interface TaxRegionView {
  id: string;
  countryCode: string;
  taxType: string;
  taxRate: number;
  currency: string;
  sales: number;
  vatAmount: number;
  facilitated: boolean;
  period: string | null;
  dueDate: string | null;
}

export interface TaxSummary {
  totalVat: number;
  facilitatedVat: number;
  selfDeclareVat: number;
  regions: TaxRegionView[];
}
