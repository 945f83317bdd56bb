/*
 * Both bodies read all stores and the per-store settlement totals, then pass them to
 * summarize_stores or overview_rows. A failed read returns early.
 */
#include "commands/dashboard.hpp"

namespace orvanta::commands {

Result<DashboardSummary> dashboard_summary(db::Connection& connection)
{
    auto stores = TRY(query_stores(connection, std::nullopt));
    auto totals = TRY(settlement_totals_by_store(connection));
    return summarize_stores(stores, totals);
}

Result<std::vector<StoreOverviewRow>> store_overview(db::Connection& connection)
{
    auto stores = TRY(query_stores(connection, std::nullopt));
    auto totals = TRY(settlement_totals_by_store(connection));
    return overview_rows(stores, totals);
}

}  // namespace orvanta::commands
