/*
 * Builds the dashboard's figures from stores and settlement totals and reads the latest
 * synchronisation job of a kind. summarize_stores and overview_rows are pure: they take a store
 * list and settlement totals keyed by store id and compute counts and sums without touching the
 * database. read_sync_freshness is the only database read; it builds its query once and falls back
 * to a fixed "never" record when no job of the kind exists.
 */
#include "services/dashboard.hpp"

#include <set>

#include <fmt/core.h>

#include "database/record_columns.hpp"

namespace orvanta {

// Counts distinct marketplaces and groups with sets. Stores without a group add nothing to the
// group count. Any status other than exactly "active" counts as abnormal.
DashboardSummary summarize_stores(std::vector<Store> const& stores, SettlementTotals const& totals)
{
    std::set<std::string> marketplaces;
    std::set<std::string> groups;
    int64_t abnormal = 0;
    for (auto const& store : stores) {
        marketplaces.insert(store.marketplace_id);
        if (store.group_id) groups.insert(*store.group_id);
        if (store.status != "active") ++abnormal;
    }
    // Totals of every store id in the settlement table count, listed or not.
    double gmv = 0;
    // Only positive totals add up, so totals {a: 100, b: -20, c: 50} give a gmv of 150.
    for (auto const& [store_id, total] : totals)
        if (total > 0) gmv += total;
    return DashboardSummary{
        .store_count = static_cast<int64_t>(stores.size()),
        .marketplace_count = static_cast<int64_t>(marketplaces.size()),
        .group_count = static_cast<int64_t>(groups.size()),
        .abnormal_count = abnormal,
        .gmv = gmv,
        .data_pending = totals.empty(),
    };
}

// Gives one row per store in the list's order. A store with no settlement entry shows 0, and
// totals of store ids missing from the list are left out here, unlike in the summary.
std::vector<StoreOverviewRow> overview_rows(std::vector<Store> const& stores, SettlementTotals const& totals)
{
    std::vector<StoreOverviewRow> rows;
    rows.reserve(stores.size());
    for (auto const& store : stores) {
        auto total = totals.find(store.id);
        rows.push_back(StoreOverviewRow{
            .store_id = store.id,
            .display_name = store.display_name,
            .country_code = store.country_code,
            .marketplace_name = store.marketplace_name,
            .group_name = store.group_name,
            .status = store.status,
            .settlement_total = total == totals.end() ? 0 : total->second,
        });
    }
    return rows;
}

Result<SyncFreshness> read_sync_freshness(db::Connection& connection, std::string const& job_type)
{
    // The function-local static builds the statement once, on the first call. The select list
    // comes from the record's columns, so its fields must match the sync_job columns.
    static std::string const sql =
        fmt::format("SELECT {} FROM sync_job WHERE job_type = ?1 ORDER BY updated_at DESC LIMIT 1",
                    db::select_list<SyncFreshness>());
    auto latest = TRY(db::query_optional<SyncFreshness>(connection, sql, {job_type}, db::read_record<SyncFreshness>));
    // When no row is found, this answers a fixed record instead of an error, with zero attempts
    // and every time field absent.
    if (!latest) {
        return SyncFreshness{.job_type = job_type,
                             .status = "never",
                             .last_run_at = std::nullopt,
                             .window_start = std::nullopt,
                             .window_end = std::nullopt,
                             .last_error = std::nullopt,
                             .attempts = 0};
    }
    return std::move(*latest);
}

}  // namespace orvanta
