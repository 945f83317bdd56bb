// Products, the profit formula and profit figures as the commands answer and
// accept them.

export interface Product {
  id: string;
  storeId: string;
  asin: string;
  sku: string;
  title: string | null;
  price: number | null;
  currency: string | null;
  inventory: number | null;
  unitsSold: number | null;
  bsr: number | null;
  rating: number | null;
  returnRate: number | null;
  acos: number | null;
  unitProfit: number | null;
  buyBox: boolean;
  listingHealth: string;
  updatedAt: string;
}

export interface FormulaVersion {
  version: number;
  name: string;
  // The formula definition's JSON text, unparsed.
  definition: string;
  isActive: boolean;
}

export interface ProfitInput {
  revenue: number;
  components?: Record<string, number>;
}

export interface ProfitBreakdown {
  revenue: number;
  totalDeduct: number;
  totalAddBack: number;
  netProfit: number;
  profitMargin: number;
  formulaVersion: number;
}
