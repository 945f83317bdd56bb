/*
 * Seeds a demonstration seller with three stores and removes them again. write_demo_data inserts
 * the seller, then each store through write_store. Each store gets every product with its cost and
 * inventory row, the keywords, one review alert, one buyer message, the ad search terms, the
 * monitor alerts, a return, a reimbursement claim and a tax record. The seller id, the store ids
 * as a JSON list and the seeded flag go into the configuration last, so an error part way returns
 * before the flag is set. delete_demo_rows reverses this, but only for a seller still holding the
 * placeholder credential and stores still under it.
 */
#include "services/demo_data.hpp"

#include <array>
#include <chrono>
#include <optional>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "ipc/json.hpp"
#include "services/ads.hpp"
#include "services/alerts.hpp"
#include "services/claims.hpp"
#include "services/config.hpp"
#include "services/customer.hpp"
#include "services/inventory.hpp"
#include "services/products.hpp"
#include "services/profit.hpp"
#include "services/research.hpp"
#include "services/returns.hpp"
#include "services/stores.hpp"
#include "services/tax.hpp"
#include "util/clock.hpp"
#include "util/random.hpp"

namespace orvanta {

namespace {

// The demo seller has no credentials; this placeholder stands where a real
// seller keeps its sealed ones.
constexpr std::string_view SELLER_NAME = "【演示】示范卖家";
constexpr std::string_view SELLER_REGION = "NA";
// delete_demo_rows matches the seller by this value, so changing it leaves sellers seeded earlier
// undeletable.
constexpr std::string_view SELLER_TOKEN_PLACEHOLDER = "__DEMO__";

// One demonstration store; every store receives the full product, keyword, search term and alert
// sets.
struct DemoStore {
    std::string_view display_name;
    std::string_view marketplace_id;
    std::string_view currency;
    std::string_view country_code;
    std::string_view region;  // kept with the table; the seeding does not use it
};

// A store's position becomes its sort order. Each country code needs a row in DEMO_TAXES, or
// tax_for stops seeding.
constexpr std::array DEMO_STORES = {
    DemoStore{"【演示】Brindaro 家居 · 美国", "ATVPDKIKX0DER", "USD", "US", "NA"},
    DemoStore{"【演示】厨房品牌站 · 德国", "A1PA6795UKMFR9", "EUR", "DE", "EU"},
    DemoStore{"【演示】户外优选 · 日本", "A1VC38T7YXB528", "JPY", "JP", "FE"},
};

// Product, cost and inventory figures of one product, written as three rows sharing one SKU.
struct DemoProduct {
    std::string_view asin;
    std::string_view title;
    std::string_view listing_health;
    double price;
    int64_t inventory;
    int64_t units_sold;
    int64_t bsr;
    double rating;
    double return_rate;
    double acos;
    double unit_profit;
    bool buy_box;
    // Cost and inventory rows of the same product.
    double purchase_cost;
    int64_t available;
    int64_t inbound;
    double daily_sales;
    int64_t lead_time_days;
};

// Position decides the SKU: the third entry in the US store gets "US-1003". The review, return and
// claim writers name the first and third products by fixed position and ASIN, so reordering this
// table breaks their pairing.
constexpr std::array DEMO_PRODUCTS = {
    DemoProduct{"B0DEMO0001", "不锈钢真空保温水杯 600ml", "good", 25.99, 1200, 3200, 1450, 4.6, 0.03, 0.18, 6.2, true,
                6.5, 420, 300, 42.0, 30},
    DemoProduct{"B0DEMO0002", "便携折叠户外炊具套装", "warning", 48.5, 180, 640, 8900, 4.2, 0.08, 0.42, 3.1, false,
                18.0, 35, 0, 9.5, 45},
    DemoProduct{"B0DEMO0003", "硅胶折叠保鲜盒三件套", "suppressed", 19.9, 0, 120, 22000, 3.7, 0.15, 0.65, -0.8, false,
                7.2, 0, 200, 4.0, 40},
};

// Freight, handling fee, supplier, start date and source are the same for every product's cost
// row.
constexpr double COST_HEAD_FREIGHT = 1.2;
constexpr double COST_HANDLING_FEE = 0.5;
constexpr std::string_view COST_SUPPLIER = "演示供应商";
constexpr std::string_view COST_EFFECTIVE_FROM = "2026-01-01";
constexpr std::string_view DEMO_SOURCE = "demo";
// The same safety stock for every inventory row.
constexpr int64_t SAFETY_STOCK_DAYS = 14;

struct DemoKeyword {
    std::string_view keyword;
    int64_t search_volume;
    double competition;
    double relevance;
};

// Every store gets every keyword, with the store's country code as its marketplace.
constexpr std::array DEMO_KEYWORDS = {
    DemoKeyword{"insulated water bottle", 42000, 0.35, 0.95},
    DemoKeyword{"stainless steel flask", 18000, 0.28, 0.88},
    DemoKeyword{"camping cookware set", 9500, 0.55, 0.72},
};
// One cost per click for all keywords.
constexpr double KEYWORD_CPC = 0.75;

struct DemoSearchTerm {
    std::string_view search_term;
    int64_t impressions;
    int64_t clicks;
    double spend;
    double sales;
    int64_t orders;
};

// The second term has clicks and spend but no sales or orders.
constexpr std::array DEMO_SEARCH_TERMS = {
    DemoSearchTerm{"insulated water bottle", 5200, 210, 42.0, 320.0, 13},
    DemoSearchTerm{"cheap plastic cup", 1800, 70, 14.0, 0.0, 0},
    DemoSearchTerm{"thermos flask premium", 3100, 120, 62.0, 118.0, 4},
};

struct DemoAlert {
    std::string_view alert_type;
    std::string_view severity;
    std::string_view asin;
    std::string_view title;
    std::string_view detail;
};

// These alerts name the second and third products' ASINs.
constexpr std::array DEMO_ALERTS = {
    DemoAlert{"hijack", "critical", "B0DEMO0002", "检测到跟卖", "有新卖家跟卖该 ASIN，Buy Box 存在丢失风险"},
    DemoAlert{"suppressed", "warning", "B0DEMO0003", "Listing 被压制", "搜索结果不可见，疑似图片/合规问题"},
};

struct DemoTax {
    std::string_view country_code;
    std::string_view tax_type;
    double tax_rate;
};

// One row per demo country, looked up by tax_for.
constexpr std::array DEMO_TAXES = {
    DemoTax{"US", "sales_tax", 0.0725},
    DemoTax{"DE", "VAT", 0.19},
    DemoTax{"JP", "CT", 0.1},
};

// The buyer message's sample address: the local part and the domain both
// show in the masked form ("d*********@example.com").
constexpr std::string_view DEMO_BUYER_EMAIL = "demo.buyer@example.com";

// Tables holding rows of a store, in the order the clear deletes them (an
// alert's cases before the alert).
constexpr std::array STORE_TABLES = std::to_array<std::string_view>({
    "product",
    "product_cost",
    "inventory_item",
    "keyword_research",
    "product_candidate",
    "review_alert",
    "buyer_message",
    "listing_draft",
    "ad_search_term",
    "alert_case",
    "monitor_alert",
    "return_record",
    "reimbursement_claim",
    "tax_record",
});

// Turns a constant view into the std::string that the input records hold.
std::string owned(std::string_view text) { return std::string(text); }

// Position is 1-based: position 1 in the DE store gives "DE-1001".
std::string product_sku(DemoStore const& store, size_t position)
{
    return fmt::format("{}-{}", store.country_code, 1000 + position);
}

// Searches the table linearly. A country without a row does not return; it stops through
// must_not_happen.
DemoTax const& tax_for(std::string_view country_code)
{
    for (auto const& tax : DEMO_TAXES)
        if (tax.country_code == country_code) return tax;
    must_not_happen("demo store without a tax row");
}

// For each product, writes the product, cost and inventory rows in that order under the shared
// SKU, each with a new uuid. The first failing write returns its error, and later products are not
// written.
Result<void> write_products(db::Connection& connection, std::string const& store_id, DemoStore const& store)
{
    for (size_t index = 0; index < DEMO_PRODUCTS.size(); ++index) {
        auto const& product = DEMO_PRODUCTS[index];
        auto sku = product_sku(store, index + 1);
        TRY_VOID(upsert_product_row(connection, new_uuid(),
                                    ProductInput{
                                        .store_id = store_id,
                                        .asin = owned(product.asin),
                                        .sku = sku,
                                        .title = owned(product.title),
                                        .price = product.price,
                                        .currency = owned(store.currency),
                                        .inventory = product.inventory,
                                        .units_sold = product.units_sold,
                                        .bsr = product.bsr,
                                        .rating = product.rating,
                                        .return_rate = product.return_rate,
                                        .acos = product.acos,
                                        .unit_profit = product.unit_profit,
                                        .buy_box = product.buy_box,
                                        .listing_health = owned(product.listing_health),
                                    }));
        TRY_VOID(upsert_product_cost(connection, ProductCostWrite{
                                                     .id = new_uuid(),
                                                     .store_id = store_id,
                                                     .sku = sku,
                                                     .purchase_cost = product.purchase_cost,
                                                     .head_freight = COST_HEAD_FREIGHT,
                                                     .handling_fee = COST_HANDLING_FEE,
                                                     .supplier = owned(COST_SUPPLIER),
                                                     .currency = owned(store.currency),
                                                     .effective_from = owned(COST_EFFECTIVE_FROM),
                                                     .source = owned(DEMO_SOURCE),
                                                 }));
        TRY_VOID(upsert_inventory_item(connection, new_uuid(),
                                       InventoryItemInput{
                                           .store_id = store_id,
                                           .sku = sku,
                                           .asin = owned(product.asin),
                                           .available = product.available,
                                           .inbound = product.inbound,
                                           .reserved = 0,
                                           .daily_sales = product.daily_sales,
                                           .lead_time_days = product.lead_time_days,
                                           .safety_stock_days = SAFETY_STOCK_DAYS,
                                       }));
    }
    return {};
}

// Writes each keyword for the store with the shared cost per click.
Result<void> write_keywords(db::Connection& connection, std::string const& store_id, DemoStore const& store)
{
    for (auto const& keyword : DEMO_KEYWORDS) {
        TRY_VOID(upsert_keyword_research(connection, new_uuid(),
                                         KeywordInput{
                                             .store_id = store_id,
                                             .keyword = owned(keyword.keyword),
                                             .marketplace = owned(store.country_code),
                                             .search_volume = keyword.search_volume,
                                             .competition = keyword.competition,
                                             .relevance = keyword.relevance,
                                             .cpc = KEYWORD_CPC,
                                             .source = owned(DEMO_SOURCE),
                                         }));
    }
    return {};
}

// insert_review_alert masks the reviewer, so "Demo Buyer" is stored as "D" followed by nine "*".
// The message has no id, so upsert_buyer_message makes a new one, and the address is masked to
// "d*********@example.com". The order id is prefixed with the country code, so it differs for each
// store.
Result<void> write_customer_service(db::Connection& connection, std::string const& store_id, DemoStore const& store)
{
    TRY_VOID(insert_review_alert(connection, ReviewAlertInput{
                                                 .store_id = store_id,
                                                 .asin = "B0DEMO0003",
                                                 .sku = product_sku(store, 3),
                                                 .rating = 2,
                                                 .title = "盖子漏水",
                                                 .body = "用了两周盖子开始漏水，密封圈不行",
                                                 .reviewer = "Demo Buyer",
                                                 .review_date = "2026-06-15",
                                             }));
    TRY_VOID(upsert_buyer_message(connection, BuyerMessageInput{
                                                  .id = std::nullopt,
                                                  .store_id = store_id,
                                                  .order_id = fmt::format("{}-2026-0001", store.country_code),
                                                  .buyer = owned(DEMO_BUYER_EMAIL),
                                                  .subject = "包裹还没到",
                                                  .body = "下单一周了物流还没更新，请帮忙查一下",
                                                  .received_at = "2026-06-20",
                                              }));
    return {};
}

// Writes each search term under one campaign, ad group and report period.
Result<void> write_search_terms(db::Connection& connection, std::string const& store_id)
{
    for (auto const& term : DEMO_SEARCH_TERMS) {
        TRY_VOID(upsert_ad_search_term_row(connection, new_uuid(),
                                           AdSearchTermInput{
                                               .store_id = store_id,
                                               .campaign = "演示广告活动",
                                               .ad_group = "核心词组",
                                               .search_term = owned(term.search_term),
                                               .impressions = term.impressions,
                                               .clicks = term.clicks,
                                               .spend = term.spend,
                                               .sales = term.sales,
                                               .orders = term.orders,
                                               .report_date = "2026-06",
                                           }));
    }
    return {};
}

// Inserts each alert with a new uuid under the store.
Result<void> write_alerts(db::Connection& connection, std::string const& store_id)
{
    for (auto const& alert : DEMO_ALERTS) {
        TRY_VOID(insert_monitor_alert(connection, new_uuid(),
                                      MonitorAlertInput{
                                          .store_id = store_id,
                                          .alert_type = owned(alert.alert_type),
                                          .severity = owned(alert.severity),
                                          .asin = owned(alert.asin),
                                          .title = owned(alert.title),
                                          .detail = owned(alert.detail),
                                      }));
    }
    return {};
}

// The demonstration claim is dated a few weeks before the seeding day, so its
// claim window is open whenever the set is seeded.
constexpr std::chrono::days CLAIM_AGE{20};

// Subtracts the days through sys_days, so crossing a month or year works: day 5 minus 20 days
// lands in the previous month. The result is formatted as a local date.
std::string claim_event_date()
{
    std::chrono::year_month_day const day{std::chrono::sys_days{local_now().date()} - CLAIM_AGE};
    return format_local_date(
        LocalTime{.year = int{day.year()}, .month = unsigned{day.month()}, .day = unsigned{day.day()}});
}

Result<void> write_back_office(db::Connection& connection, std::string const& store_id, DemoStore const& store)
{
    TRY_VOID(upsert_return_record(connection, new_uuid(),
                                  ReturnRecordInput{
                                      .store_id = store_id,
                                      .sku = product_sku(store, 3),
                                      .asin = "B0DEMO0003",
                                      .reason = "defective",
                                      .quantity = 18,
                                      .refund_amount = 358.2,
                                      .sellable = 4,
                                      .unsellable = 14,
                                      .units_sold = 120,
                                      .report_date = "2026-06",
                                  }));
    TRY_VOID(insert_reimbursement_claim(connection, ReimbursementClaimInput{
                                                        .store_id = store_id,
                                                        .claim_type = "lost",
                                                        .sku = product_sku(store, 1),
                                                        .asin = "B0DEMO0001",
                                                        .quantity = 12,
                                                        .unit_cost = 6.5,
                                                        .event_date = claim_event_date(),
                                                        .evidence = "入库数量与可售差异 12 件",
                                                    }));
    auto const& tax = tax_for(store.country_code);
    TRY_VOID(upsert_tax_record(connection, new_uuid(),
                               TaxRecordInput{
                                   .store_id = store_id,
                                   .country_code = owned(store.country_code),
                                   .tax_type = owned(tax.tax_type),
                                   .tax_rate = tax.tax_rate,
                                   .gross_sales = 24800.0,
                                   .currency = owned(store.currency),
                                   .facilitated = store.country_code != "US",
                                   .period = "2026-Q2",
                                   .due_date = "2026-07-31",
                               }));
    return {};
}

// The store row is written first so the following rows can carry its id. The sections then follow
// in a fixed order, and the first error stops the store, leaving earlier rows in place. The new
// store id is returned.
Result<std::string> write_store(db::Connection& connection, std::string const& seller_id, DemoStore const& store,
                                int64_t index)
{
    auto store_id = new_uuid();
    TRY_VOID(insert_store(connection, store_id,
                          StoreInput{
                              .seller_id = seller_id,
                              .marketplace_id = owned(store.marketplace_id),
                              .group_id = std::nullopt,
                              .display_name = owned(store.display_name),
                              .currency = owned(store.currency),
                              .status = "active",
                              .sort_order = index,
                          }));
    TRY_VOID(write_products(connection, store_id, store));
    TRY_VOID(write_keywords(connection, store_id, store));
    TRY_VOID(write_customer_service(connection, store_id, store));
    TRY_VOID(write_search_terms(connection, store_id));
    TRY_VOID(write_alerts(connection, store_id));
    TRY_VOID(write_back_office(connection, store_id, store));
    return store_id;
}

}  // namespace

// True only when the key exists and holds exactly "1"; an absent key reads as false.
Result<bool> read_demo_seeded(db::Connection& connection)
{
    auto value = TRY(config_get(connection, config_keys::DEMO_SEEDED));
    return value && *value == "1";
}

// An absent key reads as an empty list.
Result<std::vector<std::string>> read_demo_store_ids(db::Connection& connection)
{
    auto value = TRY(config_get(connection, config_keys::DEMO_STORE_IDS));
    return ipc::parse_string_list(value.value_or("[]"));
}

// Each store holds one review and one message, and products scale with the table: 3 stores give 9
// products.
DemoSummary demo_summary(int64_t store_count)
{
    return DemoSummary{
        .stores = store_count,
        .products = store_count * static_cast<int64_t>(DEMO_PRODUCTS.size()),
        .reviews = store_count,
        .messages = store_count,
    };
}

// The placeholder credential stands in for sealed ones, and delete_demo_rows later uses it to
// recognise the seller.
Result<DemoSummary> write_demo_data(db::Connection& connection)
{
    auto seller_id = new_uuid();
    TRY_VOID(insert_seller_account(connection, SellerAccountRow{
                                                   .id = seller_id,
                                                   .name = owned(SELLER_NAME),
                                                   .region = owned(SELLER_REGION),
                                                   .lwa_app_id = std::nullopt,
                                                   .refresh_token_ref = owned(SELLER_TOKEN_PLACEHOLDER),
                                               }));
    // Collects each store's id as it is written; the list is stored as JSON text.
    auto store_ids = nlohmann::json::array();
    for (size_t index = 0; index < DEMO_STORES.size(); ++index)
        store_ids.push_back(TRY(write_store(connection, seller_id, DEMO_STORES[index], static_cast<int64_t>(index))));

    TRY_VOID(config_set(connection, config_keys::DEMO_SELLER_ID, seller_id));
    TRY_VOID(config_set(connection, config_keys::DEMO_STORE_IDS, store_ids.dump()));
    // The flag is written last, after the seller and store ids are recorded.
    TRY_VOID(config_set(connection, config_keys::DEMO_SEEDED, "1"));
    return demo_summary(static_cast<int64_t>(DEMO_STORES.size()));
}

// Deletes the demo seller's stores, their rows, and then the seller itself, but only when that
// seller still holds the demo placeholder.
Result<void> delete_demo_rows(db::Connection& connection, std::vector<std::string> const& store_ids,
                              std::string_view seller_id)
{
    // The configuration keys are plain settings that anything may overwrite:
    // only the demonstration seller's account (it holds the placeholder where a
    // real seller keeps sealed credentials) and stores under it are deleted.
    auto demo_sellers = TRY(db::query_one<int64_t>(
        connection, "SELECT COUNT(*) FROM seller_account WHERE id = ?1 AND refresh_token_ref = ?2",
        {std::string(seller_id), owned(SELLER_TOKEN_PLACEHOLDER)}, db::read_integer0));
    // Returns without deleting anything when no seller matches, even if the ids name real stores.
    if (demo_sellers == 0) return {};
    for (auto const& store_id : store_ids) {
        auto owned_by_demo =
            TRY(db::query_one<int64_t>(connection, "SELECT COUNT(*) FROM store WHERE id = ?1 AND seller_id = ?2",
                                       {store_id, std::string(seller_id)}, db::read_integer0));
        // Skips ids that are not stores under this seller.
        if (owned_by_demo == 0) continue;
        // Deletes the tables in STORE_TABLES order before the store row itself.
        for (auto table : STORE_TABLES)
            TRY_VOID(db::execute(connection, fmt::format("DELETE FROM {} WHERE store_id = ?1", table), {store_id}));
        TRY_VOID(db::execute(connection, "DELETE FROM store WHERE id = ?1", {store_id}));
    }
    // A store made under the demonstration seller outside the set (the command
    // table lets anyone name any seller) keeps it: the seller goes with its last store.
    TRY_VOID(db::execute(connection,
                         "DELETE FROM seller_account WHERE id = ?1 AND NOT EXISTS "
                         "(SELECT 1 FROM store WHERE seller_id = ?1)",
                         {std::string(seller_id)}));
    return {};
}

}  // namespace orvanta
