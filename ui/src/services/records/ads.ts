// Advertising records as the advertising commands answer and accept them.

// One line of an advertising search-term report.
export interface AdSearchTerm {
  id: string;
  storeId: string;
  campaign: string | null;
  adGroup: string | null;
  searchTerm: string;
  impressions: number;
  clicks: number;
  spend: number;
  sales: number;
  orders: number;
  // spend / sales as a fraction; null when there were no sales.
  acos: number | null;
  reportDate: string | null;
}

export type AdSuggestionKind = 'negate' | 'bid_down' | 'harvest';

export interface AdSuggestion {
  searchTerm: string;
  // One of AdSuggestionKind; kept open so an unknown kind still shows.
  kind: AdSuggestionKind | (string & {});
  reason: string;
  metric: number;
}

export type AdChangePlanStatus = 'draft' | 'approved' | 'rejected' | 'applied' | 'rolled_back';

export interface AdChangePlan {
  id: string;
  storeId: string;
  planType: string;
  target: string;
  currentValue: string | null;
  proposedValue: string | null;
  reason: string | null;
  simulatedImpact: string | null;
  status: AdChangePlanStatus | (string & {});
  approver: string | null;
  createdAt: string;
  appliedAt: string | null;
}

export interface AdChangePlanInput {
  storeId: string;
  planType: string;
  target: string;
  currentValue?: string;
  proposedValue?: string;
  reason?: string;
  simulatedImpact?: string;
}
