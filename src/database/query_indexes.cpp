#include "database/query_indexes.hpp"

namespace orvanta::schema {

// A list of one store reads that store's rows in its answer order straight
// off an index, without a sort. Rows that tie on the order keep the order
// these reads have always answered them in: insertion order where the rows
// came from a store index, so a descending order gets a descending key; and
// where the store was searched through a (store, status) or (store, stage)
// index, that column follows the order key. A status filter without a store
// searches its own index; where that read used to walk `idx_acp_created` or
// `idx_alert_detected` backwards (ties newest row first), the index is
// ascending so that it is walked backwards too.
//
// A list of every store keeps its sort: walking a whole table in index order
// costs a random page read per row, which measured slower than reading the
// table in place and sorting it.
//
// Summaries count and add up off covering indexes. Those keep the order key
// of any list out of second place, so that no list takes them for its order.
std::string_view const QUERY_INDEXES_SQL = R"sql(
CREATE INDEX IF NOT EXISTS idx_store_order ON store(sort_order, created_at);
CREATE INDEX IF NOT EXISTS idx_product_store_units_sold ON product(store_id, units_sold DESC);
CREATE INDEX IF NOT EXISTS idx_ast_store_spend ON ad_search_term(store_id, spend DESC);
CREATE INDEX IF NOT EXISTS idx_acp_store_created ON ad_change_plan(store_id, created_at DESC, status);
CREATE INDEX IF NOT EXISTS idx_acp_store_status_created ON ad_change_plan(store_id, status, created_at DESC);
CREATE INDEX IF NOT EXISTS idx_acp_status_created ON ad_change_plan(status, created_at);
CREATE INDEX IF NOT EXISTS idx_alert_store_detected ON monitor_alert(store_id, detected_at DESC, status);
CREATE INDEX IF NOT EXISTS idx_alert_store_status_detected ON monitor_alert(store_id, status, detected_at DESC);
CREATE INDEX IF NOT EXISTS idx_alert_status_detected ON monitor_alert(status, detected_at);
CREATE INDEX IF NOT EXISTS idx_case_store_updated ON alert_case(store_id, updated_at DESC, stage);
CREATE INDEX IF NOT EXISTS idx_claim_store_created ON reimbursement_claim(store_id, created_at DESC, status);
CREATE INDEX IF NOT EXISTS idx_claim_store_status_created ON reimbursement_claim(store_id, status, created_at DESC);
CREATE INDEX IF NOT EXISTS idx_claim_status_created ON reimbursement_claim(status, created_at DESC);
CREATE INDEX IF NOT EXISTS idx_return_store_figures ON return_record(store_id, quantity, refund_amount, sellable, unsellable, units_sold, sku, asin);
CREATE INDEX IF NOT EXISTS idx_listing_store_updated ON listing_draft(store_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_kw_store_volume ON keyword_research(store_id, search_volume DESC);
CREATE INDEX IF NOT EXISTS idx_candidate_store_updated ON product_candidate(store_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_review_store_rating ON review_alert(store_id, rating, created_at DESC);
CREATE INDEX IF NOT EXISTS idx_review_store_status_rating ON review_alert(store_id, status, rating);
CREATE INDEX IF NOT EXISTS idx_review_status_rating ON review_alert(status, rating);
CREATE INDEX IF NOT EXISTS idx_msg_store_updated ON buyer_message(store_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_msg_store_status ON buyer_message(store_id, status);
CREATE INDEX IF NOT EXISTS idx_product_cost_store_sku_from ON product_cost(store_id, sku, effective_from DESC);
CREATE INDEX IF NOT EXISTS idx_settlement_store_amount ON settlement(store_id, amount);
)sql";

Result<void> ensure_query_indexes(db::Connection& connection)
{
    return db::in_transaction(connection,
                              [&]() -> Result<void> { return db::execute_batch(connection, QUERY_INDEXES_SQL); });
}

}  // namespace orvanta::schema
