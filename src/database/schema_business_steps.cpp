// Schema steps 6 -> 7 up to 16 -> 17: the business tables of the stores and
// the language-model provider tables. `store_id` partitions every business
// table but carries no FOREIGN KEY: rows stay when their store is
// soft-deleted. No step here seeds rows.

#include "database/schema_steps.hpp"

#include <array>

namespace orvanta::schema {

namespace {

// Entry i runs as the step after the core steps, so the first entry takes version 6 to 7;
// migration_steps copies this array, in this order, behind core_steps(). Each batch uses IF NOT
// EXISTS, so running it over tables that already exist changes nothing. Timestamps default to
// datetime('now','localtime'), whose fixed 'YYYY-MM-DD HH:MM:SS' form sorts as text in time order,
// so ordering these columns as text orders them by time. In the UNIQUE keys SQLite treats NULLs as
// distinct, so rows with a NULL asin or report_date never collide on that key.
constexpr std::array<MigrationStep, BUSINESS_STEP_COUNT> BUSINESS_STEPS{{
    // 6 -> 7
    {"数据库迁移: v6 -> v7（product 商品主数据）", R"sql(
CREATE TABLE IF NOT EXISTS product (
    id             TEXT PRIMARY KEY,
    store_id       TEXT NOT NULL,
    asin           TEXT NOT NULL,
    sku            TEXT NOT NULL,
    title          TEXT,
    price          REAL,
    currency       TEXT,
    inventory      INTEGER,
    units_sold     INTEGER,
    bsr            INTEGER,
    rating         REAL,
    return_rate    REAL,
    acos           REAL,
    unit_profit    REAL,
    buy_box        INTEGER NOT NULL DEFAULT 0,
    listing_health TEXT NOT NULL DEFAULT 'good',
    updated_at     TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (store_id, sku)
);
CREATE INDEX IF NOT EXISTS idx_product_store ON product(store_id);
CREATE INDEX IF NOT EXISTS idx_product_asin ON product(store_id, asin);
)sql"},

    // 7 -> 8
    {"数据库迁移: v7 -> v8（ad_search_term / ad_change_plan）", R"sql(
CREATE TABLE IF NOT EXISTS ad_search_term (
    id          TEXT PRIMARY KEY,
    store_id    TEXT NOT NULL,
    campaign    TEXT,
    ad_group    TEXT,
    search_term TEXT NOT NULL,
    impressions INTEGER NOT NULL DEFAULT 0,
    clicks      INTEGER NOT NULL DEFAULT 0,
    spend       REAL NOT NULL DEFAULT 0,
    sales       REAL NOT NULL DEFAULT 0,
    orders      INTEGER NOT NULL DEFAULT 0,
    acos        REAL,
    report_date TEXT,
    UNIQUE (store_id, campaign, ad_group, search_term, report_date)
);
CREATE INDEX IF NOT EXISTS idx_ast_store ON ad_search_term(store_id);
CREATE TABLE IF NOT EXISTS ad_change_plan (
    id               TEXT PRIMARY KEY,
    store_id         TEXT NOT NULL,
    plan_type        TEXT NOT NULL,
    target           TEXT NOT NULL,
    current_value    TEXT,
    proposed_value   TEXT,
    reason           TEXT,
    simulated_impact TEXT,
    status           TEXT NOT NULL DEFAULT 'draft',
    approver         TEXT,
    created_at       TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    applied_at       TEXT
);
CREATE INDEX IF NOT EXISTS idx_acp_store_status ON ad_change_plan(store_id, status);
CREATE INDEX IF NOT EXISTS idx_acp_created ON ad_change_plan(created_at);
)sql"},

    // 8 -> 9
    {"数据库迁移: v8 -> v9（monitor_alert / alert_case）", R"sql(
CREATE TABLE IF NOT EXISTS monitor_alert (
    id          TEXT PRIMARY KEY,
    store_id    TEXT NOT NULL,
    alert_type  TEXT NOT NULL,
    severity    TEXT NOT NULL DEFAULT 'warning',
    asin        TEXT,
    title       TEXT NOT NULL,
    detail      TEXT,
    status      TEXT NOT NULL DEFAULT 'open',
    detected_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (store_id, alert_type, asin, detected_at)
);
CREATE INDEX IF NOT EXISTS idx_alert_store_status ON monitor_alert(store_id, status);
CREATE INDEX IF NOT EXISTS idx_alert_detected ON monitor_alert(detected_at);
CREATE TABLE IF NOT EXISTS alert_case (
    id           TEXT PRIMARY KEY,
    alert_id     TEXT NOT NULL,
    store_id     TEXT NOT NULL,
    stage        TEXT NOT NULL DEFAULT 'open',
    assignee     TEXT,
    due_date     TEXT,
    evidence     TEXT,
    appeal_draft TEXT,
    resolution   TEXT,
    created_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    FOREIGN KEY (alert_id) REFERENCES monitor_alert(id)
);
CREATE INDEX IF NOT EXISTS idx_case_store_stage ON alert_case(store_id, stage);
)sql"},

    // 9 -> 10
    {"数据库迁移: v9 -> v10（inventory_item）", R"sql(
CREATE TABLE IF NOT EXISTS inventory_item (
    id                TEXT PRIMARY KEY,
    store_id          TEXT NOT NULL,
    sku               TEXT NOT NULL,
    asin              TEXT,
    available         INTEGER NOT NULL DEFAULT 0,
    inbound           INTEGER NOT NULL DEFAULT 0,
    reserved          INTEGER NOT NULL DEFAULT 0,
    daily_sales       REAL NOT NULL DEFAULT 0,
    lead_time_days    INTEGER NOT NULL DEFAULT 30,
    safety_stock_days INTEGER NOT NULL DEFAULT 14,
    updated_at        TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (store_id, sku)
);
CREATE INDEX IF NOT EXISTS idx_inv_store ON inventory_item(store_id);
)sql"},

    // 10 -> 11
    {"数据库迁移: v10 -> v11（reimbursement_claim）", R"sql(
CREATE TABLE IF NOT EXISTS reimbursement_claim (
    id           TEXT PRIMARY KEY,
    store_id     TEXT NOT NULL,
    claim_type   TEXT NOT NULL,
    sku          TEXT,
    asin         TEXT,
    quantity     INTEGER NOT NULL DEFAULT 0,
    unit_cost    REAL NOT NULL DEFAULT 0,
    claim_amount REAL NOT NULL DEFAULT 0,
    event_date   TEXT,
    evidence     TEXT,
    status       TEXT NOT NULL DEFAULT 'discovered',
    case_number  TEXT,
    created_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at   TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_claim_store_status ON reimbursement_claim(store_id, status);
)sql"},

    // 11 -> 12
    {"数据库迁移: v11 -> v12（return_record）", R"sql(
CREATE TABLE IF NOT EXISTS return_record (
    id            TEXT PRIMARY KEY,
    store_id      TEXT NOT NULL,
    sku           TEXT,
    asin          TEXT,
    reason        TEXT,
    quantity      INTEGER NOT NULL DEFAULT 0,
    refund_amount REAL NOT NULL DEFAULT 0,
    sellable      INTEGER NOT NULL DEFAULT 0,
    unsellable    INTEGER NOT NULL DEFAULT 0,
    units_sold    INTEGER NOT NULL DEFAULT 0,
    report_date   TEXT,
    UNIQUE (store_id, sku, reason, report_date)
);
CREATE INDEX IF NOT EXISTS idx_return_store_sku ON return_record(store_id, sku);
)sql"},

    // 12 -> 13
    {"数据库迁移: v12 -> v13（tax_record）", R"sql(
CREATE TABLE IF NOT EXISTS tax_record (
    id           TEXT PRIMARY KEY,
    store_id     TEXT NOT NULL,
    country_code TEXT NOT NULL,
    tax_type     TEXT NOT NULL,
    tax_rate     REAL NOT NULL DEFAULT 0,
    gross_sales  REAL NOT NULL DEFAULT 0,
    currency     TEXT NOT NULL DEFAULT 'EUR',
    facilitated  INTEGER NOT NULL DEFAULT 0,
    period       TEXT,
    due_date     TEXT,
    created_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (store_id, country_code, tax_type, period)
);
CREATE INDEX IF NOT EXISTS idx_tax_store ON tax_record(store_id);
)sql"},

    // 13 -> 14
    {"数据库迁移: v13 -> v14（listing_draft）", R"sql(
CREATE TABLE IF NOT EXISTS listing_draft (
    id               TEXT PRIMARY KEY,
    store_id         TEXT NOT NULL,
    product_name     TEXT NOT NULL,
    target_locale    TEXT NOT NULL DEFAULT 'en-US',
    competitor_asins TEXT,
    selling_points   TEXT,
    target_keywords  TEXT,
    gen_title        TEXT,
    gen_bullets      TEXT,
    gen_search_terms TEXT,
    gen_description  TEXT,
    compliance_json  TEXT,
    status           TEXT NOT NULL DEFAULT 'draft',
    model_used       TEXT,
    created_at       TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at       TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_listing_store ON listing_draft(store_id);
CREATE INDEX IF NOT EXISTS idx_listing_status ON listing_draft(status);
)sql"},

    // 14 -> 15
    {"数据库迁移: v14 -> v15（keyword_research / product_candidate）", R"sql(
CREATE TABLE IF NOT EXISTS keyword_research (
    id            TEXT PRIMARY KEY,
    store_id      TEXT NOT NULL,
    keyword       TEXT NOT NULL,
    marketplace   TEXT NOT NULL DEFAULT 'US',
    search_volume INTEGER NOT NULL DEFAULT 0,
    competition   REAL NOT NULL DEFAULT 0,
    relevance     REAL NOT NULL DEFAULT 0,
    cpc           REAL,
    source        TEXT NOT NULL DEFAULT 'manual',
    created_at    TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (store_id, keyword, marketplace)
);
CREATE INDEX IF NOT EXISTS idx_kw_store ON keyword_research(store_id);
CREATE TABLE IF NOT EXISTS product_candidate (
    id                TEXT PRIMARY KEY,
    store_id          TEXT NOT NULL,
    title             TEXT NOT NULL,
    asin              TEXT,
    category          TEXT,
    marketplace       TEXT NOT NULL DEFAULT 'US',
    price             REAL NOT NULL DEFAULT 0,
    est_monthly_sales INTEGER NOT NULL DEFAULT 0,
    competition_count INTEGER NOT NULL DEFAULT 0,
    review_avg        REAL NOT NULL DEFAULT 0,
    review_count      INTEGER NOT NULL DEFAULT 0,
    est_margin        REAL NOT NULL DEFAULT 0,
    source            TEXT NOT NULL DEFAULT 'manual',
    status            TEXT NOT NULL DEFAULT 'candidate',
    note              TEXT,
    created_at        TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at        TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_candidate_store ON product_candidate(store_id);
CREATE INDEX IF NOT EXISTS idx_candidate_status ON product_candidate(status);
)sql"},

    // 15 -> 16
    {"数据库迁移: v15 -> v16（review_alert / buyer_message）", R"sql(
CREATE TABLE IF NOT EXISTS review_alert (
    id          TEXT PRIMARY KEY,
    store_id    TEXT NOT NULL,
    asin        TEXT,
    sku         TEXT,
    rating      INTEGER NOT NULL DEFAULT 0,
    title       TEXT,
    body        TEXT,
    reviewer    TEXT,
    review_date TEXT,
    status      TEXT NOT NULL DEFAULT 'new',
    created_at  TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_review_store ON review_alert(store_id);
CREATE INDEX IF NOT EXISTS idx_review_rating ON review_alert(rating);
CREATE TABLE IF NOT EXISTS buyer_message (
    id          TEXT PRIMARY KEY,
    store_id    TEXT NOT NULL,
    order_id    TEXT,
    buyer       TEXT,
    subject     TEXT,
    body        TEXT,
    ai_draft    TEXT,
    reply       TEXT,
    status      TEXT NOT NULL DEFAULT 'pending',
    received_at TEXT,
    sent_at     TEXT,
    created_at  TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at  TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_msg_store ON buyer_message(store_id);
CREATE INDEX IF NOT EXISTS idx_msg_status ON buyer_message(status);
)sql"},

    // 16 -> 17
    {"数据库迁移: v16 -> v17（provider_account / ai_model）", R"sql(
CREATE TABLE IF NOT EXISTS provider_account (
    id          TEXT PRIMARY KEY,
    name        TEXT NOT NULL,
    endpoint    TEXT,
    protocol    TEXT NOT NULL DEFAULT 'openai',
    api_key_enc TEXT,
    extra       TEXT,
    created_at  TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at  TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS ai_model (
    id           TEXT PRIMARY KEY,
    account_id   TEXT NOT NULL,
    kind         TEXT NOT NULL,
    model        TEXT NOT NULL,
    display_name TEXT,
    enabled      INTEGER NOT NULL DEFAULT 1,
    is_default   INTEGER NOT NULL DEFAULT 0,
    params       TEXT,
    extra        TEXT,
    created_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    FOREIGN KEY (account_id) REFERENCES provider_account(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_ai_model_account ON ai_model(account_id);
CREATE INDEX IF NOT EXISTS idx_ai_model_kind ON ai_model(kind);
)sql"},
}};

}  // namespace

// Hands out the steps as a fixed-extent span over the constexpr array, which has static storage,
// so the span stays valid for the whole run. Order inside a batch matters where tables refer to
// each other: in the 16 -> 17 batch provider_account is created before ai_model, whose foreign key
// to it carries ON DELETE CASCADE, and in the 8 -> 9 batch monitor_alert comes before alert_case,
// which refers to it. First indexes such as idx_acp_created and idx_alert_detected are later
// joined by the query indexes that are created on every open after the migrations.
std::span<MigrationStep const, BUSINESS_STEP_COUNT> business_steps() { return BUSINESS_STEPS; }

}  // namespace orvanta::schema
