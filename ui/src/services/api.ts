// Typed wrappers of the application's commands; pages call commands only
// through these. Each passes exactly the argument keys listed; a key whose
// value is undefined is left out of the JSON object (an absent optional).
//
// Failures: every wrapper rejects with a CommandFailure, and shows it as an
// error toast on its way (toast.failure, the one place that shows command
// failures). A caller that shows its own text, or deliberately nothing,
// passes `{ quiet: true }` as the wrapper's last argument; it then owns the
// failure.
import { toast } from '../lib/toast';
import { CANCELLED, invoke } from '../shell';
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
import type { ReimbursementClaim, ReplenishmentPlan, InventoryItem, ReturnRecord, ReturnStats, TaxBasis, TaxRecord, TaxRegionView, TaxSummary } from './records/finance';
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

// Per call: `quiet` leaves the failure toast to the caller (the promise still
// rejects with the CommandFailure).
export interface CallOptions {
  quiet?: boolean;
}

// A list's early records: a large list answer arrives in pieces, and a page
// that draws its first rows at once is handed each piece's records in order
// before the promise resolves with the whole list.
// `signal` drops the request once it aborts (see shell's InvokeOptions).
export interface ListOptions<R> extends CallOptions {
  onRecords?: (records: R[]) => void;
  signal?: AbortSignal;
}

// A command without arguments is passed `{}`: the bridge sends the same
// message for it as for no arguments at all.
function call<T>(cmd: string, args: Record<string, unknown>, options?: ListOptions<unknown>): Promise<T> {
  const quiet = options?.quiet === true;
  const pending =
    options?.onRecords || options?.signal
      ? invoke<T>(cmd, compact(args), { onRecords: options.onRecords, signal: options.signal })
      : invoke<T>(cmd, compact(args));
  return pending.catch((rejection: unknown) => {
    const failure = new CommandFailure(cmd, rejection);
    // A request its caller dropped failed nothing worth a toast.
    if (!quiet && rejection !== CANCELLED) toast.failure(failure);
    throw failure;
  });
}

export const configApi = {
  getAll: (options?: CallOptions) => call<AppConfig[]>('get_all_config', {}, options),
  get: (key: string, options?: CallOptions) => call<string>('get_config', { key }, options),
  set: (key: string, value: string, options?: CallOptions) => call<null>('set_config', { key, value }, options),
  delete: (key: string, options?: CallOptions) => call<null>('delete_config', { key }, options),
};

export const storeApi = {
  list: (groupId?: string, options?: CallOptions) => call<Store[]>('list_stores', { groupId }, options),
  // Soft-deleted stores too (with `deletedAt`): their records stay and keep their currency.
  listWithDeleted: (options?: CallOptions) => call<Store[]>('list_stores', { includeDeleted: true }, options),
  get: (id: string, options?: CallOptions) => call<Store>('get_store', { id }, options),
  create: (input: StoreInput, options?: CallOptions) => call<string>('create_store', { input: compact({ ...input }) }, options),
  update: (id: string, input: StoreInput, options?: CallOptions) =>
    call<null>('update_store', { id, input: compact({ ...input }) }, options),
  delete: (id: string, options?: CallOptions) => call<null>('delete_store', { id }, options),
  listGroups: (options?: CallOptions) => call<StoreGroup[]>('list_store_groups', {}, options),
  createGroup: (input: StoreGroupInput, options?: CallOptions) =>
    call<string>('create_store_group', { input: compact({ ...input }) }, options),
  updateGroup: (id: string, input: StoreGroupInput, options?: CallOptions) =>
    call<null>('update_store_group', { id, input: compact({ ...input }) }, options),
  deleteGroup: (id: string, options?: CallOptions) => call<null>('delete_store_group', { id }, options),
  listMarketplaces: (options?: CallOptions) => call<Marketplace[]>('list_marketplaces', {}, options),
  addAuthorization: (input: AddStoreAuthInput, options?: CallOptions) =>
    call<string>('add_store_authorization', { input: compact({ ...input }) }, options),
};

export const roleApi = {
  getCurrent: (options?: CallOptions) => call<Role>('get_current_role', {}, options),
  setCurrent: (role: Role, options?: CallOptions) => call<null>('set_current_role', { role }, options),
};

export const demoApi = {
  isSeeded: (options?: CallOptions) => call<boolean>('is_demo_seeded', {}, options),
  seed: (options?: CallOptions) => call<DemoSummary>('seed_demo_data', {}, options),
  clear: (options?: CallOptions) => call<null>('clear_demo_data', {}, options),
};

export const modelApi = {
  listAccounts: (options?: CallOptions) => call<ProviderAccount[]>('list_provider_accounts', {}, options),
  saveAccount: (input: ProviderAccountInput, options?: CallOptions) =>
    call<string>('save_provider_account', { input: compact({ ...input }) }, options),
  deleteAccount: (id: string, options?: CallOptions) => call<null>('delete_provider_account', { id }, options),
  listModels: (accountId?: string, options?: CallOptions) => call<AiModel[]>('list_ai_models', { accountId }, options),
  saveModel: (input: AiModelInput, options?: CallOptions) =>
    call<string>('save_ai_model', { input: compact({ ...input }) }, options),
  deleteModel: (id: string, options?: CallOptions) => call<null>('delete_ai_model', { id }, options),
  setModelEnabled: (id: string, enabled: boolean, options?: CallOptions) =>
    call<null>('set_ai_model_enabled', { id, enabled }, options),
  setDefaultModel: (id: string, options?: CallOptions) => call<null>('set_default_ai_model', { id }, options),
  getActiveModel: (kind: string, options?: CallOptions) => call<AiModel | null>('get_active_ai_model', { kind }, options),
  testConnection: (modelId: string, options?: CallOptions) => call<string>('test_model_connection', { modelId }, options),
  testConfig: (test: ProviderConfigTest, options?: CallOptions) =>
    call<string>(
      'test_provider_config',
      { protocol: test.protocol, endpoint: test.endpoint, apiKey: test.apiKey, model: test.model },
      options,
    ),
};

export const productApi = {
  list: (storeId?: string, options?: ListOptions<Product>) =>
    call<Product[]>('list_products', { storeId }, options as ListOptions<unknown>),
  get: (storeId: string, asin: string, options?: CallOptions) => call<Product>('get_product', { storeId, asin }, options),
};

export const systemApi = {
  greet: (name: string, options?: CallOptions) => call<string>('greet', { name }, options),
  getSystemInfo: (options?: CallOptions) => call<SystemInfo>('get_system_info', {}, options),
};

export const dashboardApi = {
  summary: (options?: CallOptions) => call<DashboardSummary>('dashboard_summary', {}, options),
  storeOverview: (options?: CallOptions) => call<StoreOverviewRow[]>('store_overview', {}, options),
  syncFreshness: (jobType: string, options?: CallOptions) => call<SyncFreshness>('get_sync_freshness', { jobType }, options),
};

export const profitApi = {
  compute: (input: ProfitInput, options?: CallOptions) =>
    call<ProfitBreakdown>('compute_profit', { input: compact({ ...input }) }, options),
  getActiveFormula: (options?: CallOptions) => call<FormulaVersion>('get_active_formula', {}, options),
};

export const ppcApi = {
  listSearchTerms: (storeId?: string, options?: ListOptions<AdSearchTerm>) =>
    call<AdSearchTerm[]>('list_ad_search_terms', { storeId }, options as ListOptions<unknown>),
  suggestions: (storeId: string | undefined, acosTarget: number, options?: CallOptions) =>
    call<AdSuggestion[]>('ppc_suggestions', { storeId, acosTarget }, options),
  createPlan: (input: AdChangePlanInput, options?: CallOptions) =>
    call<string>('create_ad_change_plan', { input: compact({ ...input }) }, options),
  listPlans: (storeId?: string, status?: string, options?: ListOptions<AdChangePlan>) =>
    call<AdChangePlan[]>('list_ad_change_plans', { storeId, status }, options as ListOptions<unknown>),
  approvePlan: (id: string, approver: string, options?: CallOptions) =>
    call<null>('approve_ad_change_plan', { id, approver }, options),
  rejectPlan: (id: string, approver: string, options?: CallOptions) =>
    call<null>('reject_ad_change_plan', { id, approver }, options),
  applyPlan: (id: string, options?: CallOptions) => call<null>('apply_ad_change_plan', { id }, options),
  rollbackPlan: (id: string, options?: CallOptions) => call<null>('rollback_ad_change_plan', { id }, options),
};

export const listingApi = {
  checkCompliance: (input: ComplianceInput, options?: CallOptions) =>
    call<ComplianceResult>('check_listing_compliance', { input: compact({ ...input }) }, options),
  save: (input: ListingDraftInput, options?: CallOptions) =>
    call<string>('save_listing_draft', { input: compact({ ...input }) }, options),
  list: (storeId?: string, options?: ListOptions<ListingDraft>) =>
    call<ListingDraft[]>('list_listing_drafts', { storeId }, options as ListOptions<unknown>),
  confirm: (id: string, options?: CallOptions) => call<null>('confirm_listing_draft', { id }, options),
  apply: (id: string, options?: CallOptions) => call<null>('apply_listing_draft', { id }, options),
  generate: (input: ListingDraftInput, options?: CallOptions) =>
    call<ListingDraft>('generate_listing', { input: compact({ ...input }) }, options),
};

export const monitorApi = {
  listAlerts: (storeId?: string, status?: string, options?: ListOptions<MonitorAlert>) =>
    call<MonitorAlert[]>('list_alerts', { storeId, status }, options as ListOptions<unknown>),
  setAlertStatus: (id: string, status: string, options?: CallOptions) => call<null>('set_alert_status', { id, status }, options),
  openCase: (alertId: string, assignee?: string, dueDate?: string, options?: CallOptions) =>
    call<string>('open_alert_case', { alertId, assignee, dueDate }, options),
  listCases: (storeId?: string, options?: ListOptions<AlertCase>) =>
    call<AlertCase[]>('list_alert_cases', { storeId }, options as ListOptions<unknown>),
  // Answers the case's new stage.
  advanceCase: (id: string, evidence?: string, appealDraft?: string, resolution?: string, options?: CallOptions) =>
    call<string>('advance_alert_case', { id, evidence, appealDraft, resolution }, options),
  closeCase: (id: string, resolution?: string, options?: CallOptions) =>
    call<null>('close_alert_case', { id, resolution }, options),
};

export const inventoryApi = {
  list: (storeId?: string, options?: ListOptions<InventoryItem>) =>
    call<InventoryItem[]>('list_inventory', { storeId }, options as ListOptions<unknown>),
  plans: (storeId?: string, options?: ListOptions<ReplenishmentPlan>) =>
    call<ReplenishmentPlan[]>('replenishment_plans', { storeId }, options as ListOptions<unknown>),
};

// Answers the full path of the written file.
export const exportApi = {
  csv: (filename: string, headers: string[], rows: string[][], options?: CallOptions) =>
    call<string>('export_csv', { filename, headers, rows }, options),
};

export const returnsApi = {
  list: (storeId?: string, options?: ListOptions<ReturnRecord>) =>
    call<ReturnRecord[]>('list_returns', { storeId }, options as ListOptions<unknown>),
  stats: (storeId?: string, threshold?: number, options?: ListOptions<ReturnStats>) =>
    call<ReturnStats[]>('return_stats', { storeId, threshold }, options as ListOptions<unknown>),
};

export const claimsApi = {
  list: (storeId?: string, status?: string, options?: ListOptions<ReimbursementClaim>) =>
    call<ReimbursementClaim[]>('list_claims', { storeId, status }, options as ListOptions<unknown>),
  file: (id: string, caseNumber?: string, options?: CallOptions) => call<null>('file_claim', { id, caseNumber }, options),
  approve: (id: string, options?: CallOptions) => call<null>('approve_claim', { id }, options),
  reimburse: (id: string, options?: CallOptions) => call<null>('reimburse_claim', { id }, options),
  reject: (id: string, options?: CallOptions) => call<null>('reject_claim', { id }, options),
};

export const taxApi = {
  list: (storeId?: string, options?: ListOptions<TaxRecord>) =>
    call<TaxRecord[]>('list_tax', { storeId }, options as ListOptions<unknown>),
  // Its regions arrive as the list's records.
  summary: (storeId?: string, basis?: TaxBasis, options?: ListOptions<TaxRegionView>) =>
    call<TaxSummary>('tax_summary', { storeId, basis }, options as ListOptions<unknown>),
};

export const customerApi = {
  addReview: (input: ReviewAlertInput, options?: CallOptions) =>
    call<string>('add_review', { input: compact({ ...input }) }, options),
  listReviews: (storeId?: string, options?: ListOptions<ReviewAlert>) =>
    call<ReviewAlert[]>('list_reviews', { storeId }, options as ListOptions<unknown>),
  setReviewStatus: (id: string, status: ReviewStatus, options?: CallOptions) =>
    call<null>('set_review_status', { id, status }, options),
  saveMessage: (input: BuyerMessageInput, options?: CallOptions) =>
    call<string>('save_buyer_message', { input: compact({ ...input }) }, options),
  listMessages: (storeId?: string, options?: ListOptions<BuyerMessage>) =>
    call<BuyerMessage[]>('list_buyer_messages', { storeId }, options as ListOptions<unknown>),
  setDraft: (id: string, draft: string, options?: CallOptions) => call<null>('set_message_draft', { id, draft }, options),
  sendReply: (id: string, reply: string, options?: CallOptions) => call<null>('send_message_reply', { id, reply }, options),
  // No draft is generated yet: the command answers null or fails with why.
  generateReply: (id: string, options?: CallOptions) => call<GeneratedReply | null>('generate_message_reply', { id }, options),
  stats: (storeId?: string, options?: CallOptions) => call<CustomerStats>('customer_stats', { storeId }, options),
};

export const mcpApi = {
  listCapabilities: (options?: CallOptions) => call<McpCapability[]>('list_mcp_capabilities', {}, options),
  listTokens: (options?: CallOptions) => call<McpToken[]>('list_mcp_tokens', {}, options),
  issueToken: (name: string, capabilities: string[], storeScope?: string[], options?: CallOptions) =>
    call<IssuedMcpToken>('issue_mcp_token', { name, capabilities, storeScope }, options),
  revokeToken: (id: string, options?: CallOptions) => call<null>('revoke_mcp_token', { id }, options),
  auditCount: (options?: CallOptions) => call<number>('mcp_audit_count', {}, options),
};

export const backupApi = {
  // Answers the backup file's full path.
  backup: (name?: string, options?: CallOptions) => call<string>('backup_database', { name }, options),
  list: (options?: CallOptions) => call<BackupInfo[]>('list_backups', {}, options),
  // "ok" for a sound database, else the first problem found.
  integrityCheck: (options?: CallOptions) => call<string>('db_integrity_check', {}, options),
  // Answers the staging file's path; the takeover happens at the next start.
  restore: (backupPath: string, options?: CallOptions) => call<string>('restore_database', { backupPath }, options),
  delete: (name: string, options?: CallOptions) => call<null>('delete_backup', { name }, options),
  getDir: (options?: CallOptions) => call<string>('get_backup_dir', {}, options),
  setDir: (dir: string, options?: CallOptions) => call<string>('set_backup_dir', { dir }, options),
  resetDir: (options?: CallOptions) => call<string>('reset_backup_dir', {}, options),
};
