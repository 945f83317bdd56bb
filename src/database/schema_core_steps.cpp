// Schema steps 0 -> 1 up to 5 -> 6: settings, the store domain, scheduling
// and audit, the profit formula, costs, settlements, exchange rates and MCP
// tokens. Every table and index is created with IF NOT EXISTS and every seed
// row inserted with INSERT OR IGNORE, so a batch can run again; the one
// exception is the ALTER TABLE of step 1 -> 2.

#include "database/schema_steps.hpp"

#include <array>

namespace orvanta::schema {

namespace {

// Holds the six core steps in order. Entry i carries the description and SQL batch that take the
// schema from version i to i+1, so a new step belongs at the end and existing entries keep their
// place. More entries than CORE_STEP_COUNT fail to compile. The seed inserts use fixed keys (the
// marketplace ids, formula version 1), so running a batch again leaves earlier rows untouched. The
// UNIQUE constraints allow several product_cost rows per store and SKU (one per effective_from),
// one fx_rate per currency pair and date, and one settlement row per natural_key.
constexpr std::array<MigrationStep, CORE_STEP_COUNT> CORE_STEPS{{
    // 0 -> 1
    {"数据库迁移: v0 -> v1", R"sql(
CREATE TABLE IF NOT EXISTS app_config (
    key        TEXT PRIMARY KEY,
    value      TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
INSERT OR IGNORE INTO app_config (key, value) VALUES
    ('theme', 'light'),
    ('language', 'zh-CN'),
    ('sidebar_collapsed', 'false');
)sql"},

    // 1 -> 2
    {"数据库迁移: v1 -> v2（软删除支持）", R"sql(
ALTER TABLE app_config ADD COLUMN deleted_at TEXT DEFAULT NULL;
)sql"},

    // 2 -> 3
    {"数据库迁移: v2 -> v3（店铺域：seller_account / marketplace / store_group / store）", R"sql(
CREATE TABLE IF NOT EXISTS seller_account (
    id                 TEXT PRIMARY KEY,
    name               TEXT NOT NULL,
    region             TEXT NOT NULL,
    selling_partner_id TEXT,
    lwa_app_id         TEXT,
    refresh_token_ref  TEXT,
    status             TEXT NOT NULL DEFAULT 'active',
    created_at         TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at         TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    deleted_at         TEXT DEFAULT NULL
);
CREATE TABLE IF NOT EXISTS marketplace (
    marketplace_id TEXT PRIMARY KEY,
    country_code   TEXT NOT NULL,
    name           TEXT NOT NULL,
    region         TEXT NOT NULL,
    currency       TEXT NOT NULL,
    domain         TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS store_group (
    id         TEXT PRIMARY KEY,
    name       TEXT NOT NULL,
    color      TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    deleted_at TEXT DEFAULT NULL
);
CREATE TABLE IF NOT EXISTS store (
    id             TEXT PRIMARY KEY,
    seller_id      TEXT NOT NULL,
    marketplace_id TEXT NOT NULL,
    group_id       TEXT,
    display_name   TEXT NOT NULL,
    currency       TEXT NOT NULL,
    status         TEXT NOT NULL DEFAULT 'active',
    sort_order     INTEGER NOT NULL DEFAULT 0,
    created_at     TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at     TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    deleted_at     TEXT DEFAULT NULL,
    FOREIGN KEY (seller_id) REFERENCES seller_account(id),
    FOREIGN KEY (marketplace_id) REFERENCES marketplace(marketplace_id),
    FOREIGN KEY (group_id) REFERENCES store_group(id)
);
CREATE INDEX IF NOT EXISTS idx_store_seller ON store(seller_id);
CREATE INDEX IF NOT EXISTS idx_store_group ON store(group_id);
CREATE INDEX IF NOT EXISTS idx_store_marketplace ON store(marketplace_id);
INSERT OR IGNORE INTO marketplace (marketplace_id, country_code, name, region, currency, domain) VALUES
    ('ATVPDKIKX0DER',  'US', '美国',   'NA', 'USD', 'amazon.com'),
    ('A2EUQ1WTGCTBG2', 'CA', '加拿大', 'NA', 'CAD', 'amazon.ca'),
    ('A1AM78C64UM0Y8', 'MX', '墨西哥', 'NA', 'MXN', 'amazon.com.mx'),
    ('A1F83G8C2ARO7P', 'UK', '英国',   'EU', 'GBP', 'amazon.co.uk'),
    ('A1PA6795UKMFR9', 'DE', '德国',   'EU', 'EUR', 'amazon.de'),
    ('A13V1IB3VIYZZH', 'FR', '法国',   'EU', 'EUR', 'amazon.fr'),
    ('APJ6JRA9NG5V4',  'IT', '意大利', 'EU', 'EUR', 'amazon.it'),
    ('A1RKKUPIHCS9HS', 'ES', '西班牙', 'EU', 'EUR', 'amazon.es'),
    ('A1VC38T7YXB528', 'JP', '日本',   'FE', 'JPY', 'amazon.co.jp');
)sql"},

    // 3 -> 4
    {"数据库迁移: v3 -> v4（sync_job / audit_log / formula_version）", R"sql(
CREATE TABLE IF NOT EXISTS sync_job (
    id           TEXT PRIMARY KEY,
    store_id     TEXT,
    job_type     TEXT NOT NULL,
    status       TEXT NOT NULL DEFAULT 'pending',
    cursor       TEXT,
    window_start TEXT,
    window_end   TEXT,
    attempts     INTEGER NOT NULL DEFAULT 0,
    last_error   TEXT,
    last_run_at  TEXT,
    next_run_at  TEXT,
    created_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at   TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_sync_job_store_type ON sync_job(store_id, job_type);
CREATE INDEX IF NOT EXISTS idx_sync_job_status ON sync_job(status);
CREATE INDEX IF NOT EXISTS idx_sync_job_next_run ON sync_job(next_run_at);
CREATE TABLE IF NOT EXISTS audit_log (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    store_id        TEXT,
    source          TEXT NOT NULL,
    actor           TEXT,
    action          TEXT NOT NULL,
    target          TEXT,
    params_redacted TEXT,
    verdict         TEXT,
    approver        TEXT,
    created_at      TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_audit_source ON audit_log(source);
CREATE INDEX IF NOT EXISTS idx_audit_action ON audit_log(action);
CREATE INDEX IF NOT EXISTS idx_audit_created ON audit_log(created_at);
CREATE TABLE IF NOT EXISTS formula_version (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    version        INTEGER NOT NULL UNIQUE,
    name           TEXT NOT NULL,
    definition     TEXT NOT NULL,
    effective_from TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    is_active      INTEGER NOT NULL DEFAULT 0,
    created_at     TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
INSERT OR IGNORE INTO formula_version (version, name, definition, is_active) VALUES (
    1,
    '默认口径 v1',
    '{"deduct":["product_cost","head_freight","handling_fee","referral_fee","fba_fee","ppc_spend","refund","vat"],"add_back":["fba_reimbursement"]}',
    1
);
)sql"},

    // 4 -> 5
    {"数据库迁移: v4 -> v5（product_cost / settlement / fx_rate）", R"sql(
CREATE TABLE IF NOT EXISTS product_cost (
    id             TEXT PRIMARY KEY,
    store_id       TEXT NOT NULL,
    sku            TEXT NOT NULL,
    purchase_cost  REAL NOT NULL DEFAULT 0,
    head_freight   REAL NOT NULL DEFAULT 0,
    handling_fee   REAL NOT NULL DEFAULT 0,
    supplier       TEXT,
    currency       TEXT NOT NULL,
    effective_from TEXT NOT NULL,
    source         TEXT NOT NULL DEFAULT 'manual_csv',
    created_at     TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    updated_at     TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (store_id, sku, effective_from)
);
CREATE INDEX IF NOT EXISTS idx_product_cost_store_sku ON product_cost(store_id, sku);
CREATE TABLE IF NOT EXISTS settlement (
    id                 TEXT PRIMARY KEY,
    store_id           TEXT NOT NULL,
    settlement_id      TEXT,
    natural_key        TEXT NOT NULL UNIQUE,
    posted_date        TEXT,
    transaction_type   TEXT,
    amount_type        TEXT,
    amount_description TEXT,
    amount             REAL NOT NULL DEFAULT 0,
    currency           TEXT NOT NULL,
    order_id           TEXT,
    sku                TEXT,
    quantity           INTEGER,
    created_at         TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_settlement_store ON settlement(store_id);
CREATE INDEX IF NOT EXISTS idx_settlement_order ON settlement(order_id);
CREATE INDEX IF NOT EXISTS idx_settlement_sku ON settlement(store_id, sku);
CREATE TABLE IF NOT EXISTS fx_rate (
    id             TEXT PRIMARY KEY,
    base_currency  TEXT NOT NULL,
    quote_currency TEXT NOT NULL,
    rate           REAL NOT NULL,
    rate_date      TEXT NOT NULL,
    source         TEXT NOT NULL DEFAULT 'manual',
    locked         INTEGER NOT NULL DEFAULT 0,
    created_at     TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    UNIQUE (base_currency, quote_currency, rate_date)
);
)sql"},

    // 5 -> 6
    {"数据库迁移: v5 -> v6（mcp_token）", R"sql(
CREATE TABLE IF NOT EXISTS mcp_token (
    id           TEXT PRIMARY KEY,
    name         TEXT NOT NULL,
    token_hash   TEXT NOT NULL UNIQUE,
    capabilities TEXT NOT NULL,
    store_scope  TEXT,
    ip_whitelist TEXT,
    revoked      INTEGER NOT NULL DEFAULT 0,
    created_at   TEXT NOT NULL DEFAULT (datetime('now','localtime')),
    last_used_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_mcp_token_hash ON mcp_token(token_hash);
)sql"},
}};

}  // namespace

// Returns the static array as a fixed-extent span, which stays valid for the whole run. The
// header's static_assert requires CORE_STEP_COUNT plus BUSINESS_STEP_COUNT to equal
// SCHEMA_VERSION, so changing the count of core steps means changing that sum too.
std::span<MigrationStep const, CORE_STEP_COUNT> core_steps() { return CORE_STEPS; }

}  // namespace orvanta::schema
