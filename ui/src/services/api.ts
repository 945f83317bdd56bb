// Typed wrappers of the application's commands; pages call commands only
// through these. Each passes exactly the argument keys listed; a key whose
// value is undefined is left out of the JSON object (an absent optional).
//
// Failures: every wrapper rejects with a CommandFailure, and shows it as an
// error toast on its way (toast.failure, the one place that shows command
// failures). A caller that shows its own text, or deliberately nothing,
// starts its calls inside quietly(); it then owns the failure.
import { toast } from '../lib/toast';
import { invoke } from '../shell';
import { CommandFailure } from './errors';
import type {
  AddStoreAuthInput,
  AppConfig,
  DashboardSummary,
  DemoSummary,
  Marketplace,
  Role,
  Store,
  StoreGroup,
  StoreGroupInput,
  StoreInput,
  StoreOverviewRow,
  SyncFreshness,
  SystemInfo,
} from './types';
import type { AdChangePlan, AdChangePlanInput, AdSearchTerm, AdSuggestion } from './records/ads';
import type { BuyerMessage, BuyerMessageInput, CustomerStats, GeneratedReply, ReviewAlert, ReviewAlertInput, ReviewStatus } from './records/customer';
import type { ReimbursementClaim, ReplenishmentPlan, InventoryItem, ReturnRecord, ReturnStats, TaxBasis, TaxRecord, TaxSummary } from './records/finance';
import type { ComplianceInput, ComplianceResult, ListingDraft, ListingDraftInput } from './records/listing';
import type { IssuedMcpToken, McpCapability, McpToken } from './records/mcp';
import type { AiModel, AiModelInput, ProviderAccount, ProviderAccountInput, ProviderConfigTest } from './records/models';
import type { AlertCase, MonitorAlert } from './records/monitor';
import type { FormulaVersion, Product, ProfitBreakdown, ProfitInput } from './records/products';
import type { BackupInfo } from './records/settings';

export type * from './types';
export type * from './records/ads';
export type * from './records/customer';
export type * from './records/finance';
export type * from './records/listing';
export type * from './records/mcp';
export type * from './records/models';
export type * from './records/monitor';
export type * from './records/products';
export type * from './records/settings';

// Drops keys whose value is undefined, so the command sees them as absent.
export function compact(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) if (value !== undefined) out[key] = value;
  return out;
}

let quietDepth = 0;

// Runs `start` with the failure toast off for every command it starts before
// it first awaits (the wrappers call the native side synchronously); the
// returned promise still rejects with the CommandFailure.
export function quietly<T>(start: () => Promise<T>): Promise<T> {
  quietDepth += 1;
  try {
    return start();
  } finally {
    quietDepth -= 1;
  }
}

// A list's early records: a large list answer arrives in pieces, and a page
// that draws its first rows at once is handed each piece's records in order
// before the promise resolves with the whole list.
export interface ListOptions<R> {
  onRecords?: (records: R[]) => void;
}

function call<T>(cmd: string, args?: Record<string, unknown>, options?: ListOptions<unknown>): Promise<T> {
  const quiet = quietDepth > 0;
  const pending = options?.onRecords
    ? invoke<T>(cmd, compact(args ?? {}), { onRecords: options.onRecords })
    : args === undefined
      ? invoke<T>(cmd)
      : invoke<T>(cmd, compact(args));
  return pending.catch((rejection: unknown) => {
    const failure = new CommandFailure(cmd, rejection);
    if (!quiet) toast.failure(failure);
    throw failure;
  });
}

export const configApi = {
  getAll: () => call<AppConfig[]>('get_all_config'),
  get: (key: string) => call<string>('get_config', { key }),
  set: (key: string, value: string) => call<null>('set_config', { key, value }),
  delete: (key: string) => call<null>('delete_config', { key }),
};

export const storeApi = {
  list: (groupId?: string) => call<Store[]>('list_stores', { groupId }),
  get: (id: string) => call<Store>('get_store', { id }),
  create: (input: StoreInput) => call<string>('create_store', { input: compact({ ...input }) }),
  update: (id: string, input: StoreInput) => call<null>('update_store', { id, input: compact({ ...input }) }),
  delete: (id: string) => call<null>('delete_store', { id }),
  listGroups: () => call<StoreGroup[]>('list_store_groups'),
  createGroup: (input: StoreGroupInput) => call<string>('create_store_group', { input: compact({ ...input }) }),
  updateGroup: (id: string, input: StoreGroupInput) =>
    call<null>('update_store_group', { id, input: compact({ ...input }) }),
  deleteGroup: (id: string) => call<null>('delete_store_group', { id }),
  listMarketplaces: () => call<Marketplace[]>('list_marketplaces'),
  addAuthorization: (input: AddStoreAuthInput) =>
    call<string>('add_store_authorization', { input: compact({ ...input }) }),
};

export const roleApi = {
  getCurrent: () => call<Role>('get_current_role'),
  setCurrent: (role: Role) => call<null>('set_current_role', { role }),
};

export const demoApi = {
  isSeeded: () => call<boolean>('is_demo_seeded'),
  seed: () => call<DemoSummary>('seed_demo_data'),
  clear: () => call<null>('clear_demo_data'),
};

export const modelApi = {
  listAccounts: () => call<ProviderAccount[]>('list_provider_accounts'),
  saveAccount: (input: ProviderAccountInput) => call<string>('save_provider_account', { input: compact({ ...input }) }),
  deleteAccount: (id: string) => call<null>('delete_provider_account', { id }),
  listModels: (accountId?: string) => call<AiModel[]>('list_ai_models', { accountId }),
  saveModel: (input: AiModelInput) => call<string>('save_ai_model', { input: compact({ ...input }) }),
  deleteModel: (id: string) => call<null>('delete_ai_model', { id }),
  setModelEnabled: (id: string, enabled: boolean) => call<null>('set_ai_model_enabled', { id, enabled }),
  setDefaultModel: (id: string) => call<null>('set_default_ai_model', { id }),
  getActiveModel: (kind: string) => call<AiModel | null>('get_active_ai_model', { kind }),
  testConnection: (modelId: string) => call<string>('test_model_connection', { modelId }),
  testConfig: (test: ProviderConfigTest) =>
    call<string>('test_provider_config', {
      protocol: test.protocol,
      endpoint: test.endpoint,
      apiKey: test.apiKey,
      model: test.model,
    }),
};

export const productApi = {
  list: (storeId?: string, options?: ListOptions<Product>) =>
    call<Product[]>('list_products', { storeId }, options as ListOptions<unknown>),
  get: (storeId: string, asin: string) => call<Product>('get_product', { storeId, asin }),
};

export const systemApi = {
  greet: (name: string) => call<string>('greet', { name }),
  getSystemInfo: () => call<SystemInfo>('get_system_info'),
};

export const dashboardApi = {
  summary: () => call<DashboardSummary>('dashboard_summary'),
  storeOverview: () => call<StoreOverviewRow[]>('store_overview'),
  syncFreshness: (jobType: string) => call<SyncFreshness>('get_sync_freshness', { jobType }),
};

export const profitApi = {
  compute: (input: ProfitInput) => call<ProfitBreakdown>('compute_profit', { input: compact({ ...input }) }),
  getActiveFormula: () => call<FormulaVersion>('get_active_formula'),
};

export const ppcApi = {
  listSearchTerms: (storeId?: string, options?: ListOptions<AdSearchTerm>) =>
    call<AdSearchTerm[]>('list_ad_search_terms', { storeId }, options as ListOptions<unknown>),
  suggestions: (storeId: string | undefined, acosTarget: number) =>
    call<AdSuggestion[]>('ppc_suggestions', { storeId, acosTarget }),
  createPlan: (input: AdChangePlanInput) => call<string>('create_ad_change_plan', { input: compact({ ...input }) }),
  listPlans: (storeId?: string, status?: string, options?: ListOptions<AdChangePlan>) =>
    call<AdChangePlan[]>('list_ad_change_plans', { storeId, status }, options as ListOptions<unknown>),
  approvePlan: (id: string, approver: string) => call<null>('approve_ad_change_plan', { id, approver }),
  rejectPlan: (id: string, approver: string) => call<null>('reject_ad_change_plan', { id, approver }),
  applyPlan: (id: string) => call<null>('apply_ad_change_plan', { id }),
  rollbackPlan: (id: string) => call<null>('rollback_ad_change_plan', { id }),
};

export const listingApi = {
  checkCompliance: (input: ComplianceInput) =>
    call<ComplianceResult>('check_listing_compliance', { input: compact({ ...input }) }),
  save: (input: ListingDraftInput) => call<string>('save_listing_draft', { input: compact({ ...input }) }),
  list: (storeId?: string, options?: ListOptions<ListingDraft>) =>
    call<ListingDraft[]>('list_listing_drafts', { storeId }, options as ListOptions<unknown>),
  confirm: (id: string) => call<null>('confirm_listing_draft', { id }),
  apply: (id: string) => call<null>('apply_listing_draft', { id }),
  generate: (input: ListingDraftInput) => call<ListingDraft>('generate_listing', { input: compact({ ...input }) }),
};

export const monitorApi = {
  listAlerts: (storeId?: string, status?: string, options?: ListOptions<MonitorAlert>) =>
    call<MonitorAlert[]>('list_alerts', { storeId, status }, options as ListOptions<unknown>),
  setAlertStatus: (id: string, status: string) => call<null>('set_alert_status', { id, status }),
  openCase: (alertId: string, assignee?: string, dueDate?: string) =>
    call<string>('open_alert_case', { alertId, assignee, dueDate }),
  listCases: (storeId?: string, options?: ListOptions<AlertCase>) =>
    call<AlertCase[]>('list_alert_cases', { storeId }, options as ListOptions<unknown>),
  // Answers the case's new stage.
  advanceCase: (id: string, evidence?: string, appealDraft?: string, resolution?: string) =>
    call<string>('advance_alert_case', { id, evidence, appealDraft, resolution }),
  closeCase: (id: string, resolution?: string) => call<null>('close_alert_case', { id, resolution }),
};

export const inventoryApi = {
  list: (storeId?: string, options?: ListOptions<InventoryItem>) =>
    call<InventoryItem[]>('list_inventory', { storeId }, options as ListOptions<unknown>),
  plans: (storeId?: string) => call<ReplenishmentPlan[]>('replenishment_plans', { storeId }),
};

// Answers the full path of the written file.
export const exportApi = {
  csv: (filename: string, headers: string[], rows: string[][]) => call<string>('export_csv', { filename, headers, rows }),
};

export const returnsApi = {
  list: (storeId?: string, options?: ListOptions<ReturnRecord>) =>
    call<ReturnRecord[]>('list_returns', { storeId }, options as ListOptions<unknown>),
  stats: (storeId?: string, threshold?: number) => call<ReturnStats[]>('return_stats', { storeId, threshold }),
};

export const claimsApi = {
  list: (storeId?: string, status?: string, options?: ListOptions<ReimbursementClaim>) =>
    call<ReimbursementClaim[]>('list_claims', { storeId, status }, options as ListOptions<unknown>),
  file: (id: string, caseNumber?: string) => call<null>('file_claim', { id, caseNumber }),
  approve: (id: string) => call<null>('approve_claim', { id }),
  reimburse: (id: string) => call<null>('reimburse_claim', { id }),
  reject: (id: string) => call<null>('reject_claim', { id }),
};

export const taxApi = {
  list: (storeId?: string, options?: ListOptions<TaxRecord>) =>
    call<TaxRecord[]>('list_tax', { storeId }, options as ListOptions<unknown>),
  summary: (storeId?: string, basis?: TaxBasis) => call<TaxSummary>('tax_summary', { storeId, basis }),
};

export const customerApi = {
  addReview: (input: ReviewAlertInput) => call<string>('add_review', { input: compact({ ...input }) }),
  listReviews: (storeId?: string, options?: ListOptions<ReviewAlert>) =>
    call<ReviewAlert[]>('list_reviews', { storeId }, options as ListOptions<unknown>),
  setReviewStatus: (id: string, status: ReviewStatus) => call<null>('set_review_status', { id, status }),
  saveMessage: (input: BuyerMessageInput) => call<string>('save_buyer_message', { input: compact({ ...input }) }),
  listMessages: (storeId?: string, options?: ListOptions<BuyerMessage>) =>
    call<BuyerMessage[]>('list_buyer_messages', { storeId }, options as ListOptions<unknown>),
  setDraft: (id: string, draft: string) => call<null>('set_message_draft', { id, draft }),
  sendReply: (id: string, reply: string) => call<null>('send_message_reply', { id, reply }),
  // No draft is generated yet: the command answers null or fails with why.
  generateReply: (id: string) => call<GeneratedReply | null>('generate_message_reply', { id }),
  stats: (storeId?: string) => call<CustomerStats>('customer_stats', { storeId }),
};

export const mcpApi = {
  listCapabilities: () => call<McpCapability[]>('list_mcp_capabilities'),
  listTokens: () => call<McpToken[]>('list_mcp_tokens'),
  issueToken: (name: string, capabilities: string[], storeScope?: string[]) =>
    call<IssuedMcpToken>('issue_mcp_token', { name, capabilities, storeScope }),
  revokeToken: (id: string) => call<null>('revoke_mcp_token', { id }),
  auditCount: () => call<number>('mcp_audit_count'),
};

export const backupApi = {
  // Answers the backup file's full path.
  backup: (name?: string) => call<string>('backup_database', { name }),
  list: () => call<BackupInfo[]>('list_backups'),
  // "ok" for a sound database, else the first problem found.
  integrityCheck: () => call<string>('db_integrity_check'),
  // Answers the staging file's path; the takeover happens at the next start.
  restore: (backupPath: string) => call<string>('restore_database', { backupPath }),
  delete: (name: string) => call<null>('delete_backup', { name }),
  getDir: () => call<string>('get_backup_dir'),
  setDir: (dir: string) => call<string>('set_backup_dir', { dir }),
  resetDir: () => call<string>('reset_backup_dir'),
};
