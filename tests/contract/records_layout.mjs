// Where each C++ record lands among the UI's record files, and the little the
// page knows beyond the C++ descriptions. gen_records.mjs reads the records'
// keys, types and presence from orvanta_contract_dump; this file adds only:
//
//   - the order of a file's entries, its opening comment and the comments of
//     records and fields;
//   - `as`: the page's name of a record, when it differs from the C++ name;
//   - name lists (`names` entries): the words a text field is known to carry,
//     as a union type; `open` adds any other text to the union, which a field
//     of an answer must allow (the C++ side holds a text, not an enumeration);
//   - `reexport`: page-only types of a hand-written file, re-exported so the
//     pages import them from the same place as the records.
//
// Every record and enumeration the command table reaches is placed exactly once.

export const RECORD_FILES = {
  'app.ts': {
    comment: 'Stores, settings, the dashboard and the system, as the commands answer and accept them.',
    entries: [
      { enumeration: 'Role' },
      { record: 'AppConfig' },
      { record: 'Store' },
      { record: 'StoreInput' },
      { record: 'StoreGroup' },
      { record: 'StoreGroupInput' },
      { record: 'Marketplace' },
      { record: 'AddStoreAuthInput' },
      { record: 'DemoSummary' },
      { record: 'DashboardSummary' },
      { record: 'StoreOverviewRow' },
      { record: 'SyncFreshness' },
      { record: 'SystemInfo' },
    ],
  },
  'ads.ts': {
    comment: 'Advertising records as the advertising commands answer and accept them.',
    entries: [
      {
        record: 'AdSearchTerm',
        comment: 'One line of an advertising search-term report.',
        fields: { acos: { comment: 'spend / sales as a fraction; null when there were no sales.' } },
      },
      { record: 'AdSearchTermInput' },
      { names: 'AdSuggestionKind', values: ['negate', 'bid_down', 'harvest'] },
      {
        record: 'AdSuggestion',
        fields: {
          kind: {
            names: 'AdSuggestionKind',
            open: true,
            comment: 'One of AdSuggestionKind; kept open so an unknown kind still shows.',
          },
        },
      },
      { names: 'AdChangePlanStatus', values: ['draft', 'approved', 'rejected', 'applied', 'rolled_back'] },
      { record: 'AdChangePlan', fields: { status: { names: 'AdChangePlanStatus', open: true } } },
      { record: 'AdChangePlanInput' },
    ],
  },
  'customer.ts': {
    comment:
      'Review alerts, buyer messages and their counters as the customer-service\ncommands answer and accept them.',
    reexport: { './extra': ['GeneratedReply'] },
    entries: [
      { names: 'ReviewStatus', values: ['new', 'handled', 'ignored'] },
      { record: 'ReviewAlert', fields: { reviewer: { comment: 'Masked by the command before it is stored.' } } },
      { record: 'ReviewAlertInput' },
      { record: 'BuyerMessage', fields: { buyer: { comment: 'Masked by the command before it is stored.' } } },
      { record: 'BuyerMessageInput' },
      { record: 'CustomerStats' },
    ],
  },
  'finance.ts': {
    comment: 'Inventory, return, reimbursement and tax records as the commands answer and accept them.',
    entries: [
      { record: 'InventoryItem' },
      { record: 'InventoryItemInput' },
      {
        names: 'StockoutRisk',
        values: ['high', 'medium', 'low'],
        open: true,
        comment: '"high", "medium" or "low"; kept open so an unexpected word still shows.',
      },
      { record: 'ReplenishmentPlan', fields: { stockoutRisk: { names: 'StockoutRisk' } } },
      { record: 'ReturnRecord' },
      { record: 'ReturnRecordInput' },
      { record: 'ReturnStats' },
      {
        names: 'ClaimStatus',
        values: ['discovered', 'filed', 'approved', 'reimbursed', 'rejected', 'expired'],
        open: true,
      },
      { record: 'ReimbursementClaim', fields: { status: { names: 'ClaimStatus' } } },
      { record: 'ReimbursementClaimInput' },
      { record: 'TaxRecord' },
      { record: 'TaxRecordInput' },
      { names: 'TaxBasis', values: ['gross', 'net'] },
      { record: 'TaxRegionView' },
      { record: 'TaxSummary' },
    ],
  },
  'listing.ts': {
    comment: 'Listing drafts and compliance records as the listing commands answer and accept them.',
    entries: [
      { names: 'ListingDraftStatus', values: ['draft', 'generated', 'confirmed', 'applied'] },
      {
        record: 'ListingDraft',
        fields: {
          complianceJson: { comment: 'The compliance result as JSON text (a ComplianceResult).' },
          status: { names: 'ListingDraftStatus', open: true },
        },
      },
      { record: 'ListingDraftInput' },
      { names: 'ComplianceLevel', values: ['pass', 'warn', 'fail'] },
      { record: 'ComplianceCheck', fields: { level: { names: 'ComplianceLevel', open: true } } },
      { record: 'ComplianceResult' },
      { record: 'ComplianceInput' },
    ],
  },
  'mcp.ts': {
    comment: 'MCP capabilities and scoped tokens as the MCP commands answer them.',
    entries: [
      { record: 'Capability', as: 'McpCapability' },
      {
        record: 'McpToken',
        comment: 'One listed token; the token text itself is never part of it.',
        fields: { storeScope: { comment: 'Store ids the token is limited to; null means all stores.' } },
      },
      {
        record: 'IssuedToken',
        as: 'IssuedMcpToken',
        comment: 'The answer of issuing a token: the only time its plain text is seen.',
      },
    ],
  },
  'models.ts': {
    comment: 'Provider accounts and their models, as the model commands answer and accept them.',
    reexport: { './extra': ['ProviderConfigTest'] },
    entries: [
      { names: 'ProviderProtocol', values: ['anthropic', 'openai'] },
      {
        record: 'ProviderAccount',
        fields: {
          protocol: { comment: 'Stored as given: any text, though the page only writes the two protocols.' },
          extra: { comment: 'Free JSON text; the page keeps {"presetKey": ...} in it.' },
        },
      },
      { record: 'ProviderAccountInput', fields: { apiKey: { comment: 'Absent or blank keeps the stored key.' } } },
      { record: 'AiModel' },
      { record: 'AiModelInput' },
    ],
  },
  'monitor.ts': {
    comment: 'Monitor alerts and alert cases as the monitor commands answer and accept them.',
    entries: [{ record: 'MonitorAlert' }, { record: 'MonitorAlertInput' }, { record: 'AlertCase' }],
  },
  'products.ts': {
    comment: 'Products, their costs, the profit formula and profit figures as the\ncommands answer and accept them.',
    entries: [
      { record: 'Product' },
      { record: 'ProductInput' },
      { record: 'ProductCost' },
      { record: 'CostImportResult' },
      {
        record: 'FormulaVersion',
        fields: { definition: { comment: "The formula definition's JSON text, unparsed." } },
      },
      { record: 'ProfitInput' },
      { record: 'ProfitBreakdown' },
    ],
  },
  'research.ts': {
    comment: 'Product candidates and keywords as the research commands answer and accept them.',
    entries: [
      { record: 'ProductCandidateInput' },
      { record: 'ScoredCandidate' },
      { record: 'KeywordInput' },
      { record: 'ScoredKeyword' },
    ],
  },
  'settings.ts': {
    comment: "Records of the settings page's backup commands.",
    entries: [
      {
        record: 'BackupInfo',
        comment: 'One backup file of the backup folder, newest first in `list_backups`.',
        fields: { modifiedAt: { comment: 'Local "%Y-%m-%d %H:%M:%S", empty when the system gives no time.' } },
      },
    ],
  },
};
