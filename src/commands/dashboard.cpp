#include "commands/dashboard.hpp"

namespace orvanta::commands {

namespace {

// The two reads take the lock one after the other, as every read does.
Result<std::vector<Store>> live_stores(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return query_stores(*connection, std::nullopt);
}

Result<SettlementTotals> settlement_totals(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return settlement_totals_by_store(*connection);
}

}  // namespace

Result<DashboardSummary> dashboard_summary(AppState& state)
{
    auto stores = TRY(live_stores(state));
    auto totals = TRY(settlement_totals(state));
    return summarize_stores(stores, totals);
}

Result<std::vector<StoreOverviewRow>> store_overview(AppState& state)
{
    auto stores = TRY(live_stores(state));
    auto totals = TRY(settlement_totals(state));
    return overview_rows(stores, totals);
}

Result<SyncFreshness> get_sync_freshness(AppState& state, std::string job_type)
{
    auto connection = TRY(lock_db(state.db));
    return read_sync_freshness(*connection, job_type);
}

std::vector<Command> dashboard_commands()
{
    return {
        command<&dashboard_summary>("dashboard_summary"),
        command<&store_overview>("store_overview"),
        command<&get_sync_freshness>("get_sync_freshness", {"jobType"}),
    };
}

}  // namespace orvanta::commands
