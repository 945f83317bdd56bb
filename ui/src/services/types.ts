// Records as the commands answer and accept them.
export type Role = 'boss' | 'operator' | 'advertiser' | 'finance' | 'viewer';

export interface AppConfig {
  key: string;
  value: string;
  [extra: string]: unknown;
}

export interface Store {
  id: string;
  sellerId: string;
  marketplaceId: string;
  groupId: string | null;
  displayName: string;
  currency: string;
  status: string;
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
  countryCode: string;
  marketplaceName: string;
  region: string;
  groupName: string | null;
  sellerName: string;
}

export interface StoreInput {
  sellerId: string;
  marketplaceId: string;
  groupId?: string;
  displayName: string;
  currency: string;
  status?: string;
  sortOrder?: number;
}

export interface StoreGroup {
  id: string;
  name: string;
  color: string | null;
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
}

export interface StoreGroupInput {
  name: string;
  color?: string;
  sortOrder?: number;
}

export interface Marketplace {
  marketplaceId: string;
  countryCode: string;
  name: string;
  region: string;
  currency: string;
  domain: string;
}

export interface AddStoreAuthInput {
  displayName: string;
  region: string;
  marketplaceId: string;
  groupId?: string;
  currency: string;
  lwaClientId: string;
  lwaClientSecret: string;
  refreshToken: string;
}

export interface DemoSummary {
  stores: number;
  products: number;
  reviews: number;
  messages: number;
}

export interface DashboardSummary {
  storeCount: number;
  marketplaceCount: number;
  groupCount: number;
  abnormalCount: number;
  gmv: number;
  netProfit: number;
  adSpend: number;
  avgAcos: number;
  alertCount: number;
  dataPending: boolean;
}

export interface StoreOverviewRow {
  storeId: string;
  displayName: string;
  countryCode: string;
  marketplaceName: string;
  groupName: string | null;
  status: string;
  settlementTotal: number;
  netProfit: number;
  acos: number;
}

export interface SyncFreshness {
  jobType: string;
  status: string;
  lastRunAt: string | null;
  windowStart: string | null;
  windowEnd: string | null;
  lastError: string | null;
  attempts: number;
}

export interface SystemInfo {
  os: string;
  arch: string;
  appVersion: string;
  dataDir: string;
}

// Records of later pages, kept loose until their pages are built.
export type Row = Record<string, unknown>;
