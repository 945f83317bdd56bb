/*
 * Declares the dashboard records and their functions, along with the camelCase field names under
 * which the records cross the ipc layer. DashboardSummary and StoreOverviewRow are filled in
 * dashboard.cpp from a store list and settlement totals. SyncFreshness mirrors a sync_job row
 * through the record's select list.
 */
#pragma once
// The dashboard's figures: the summary over all stores, one overview row per
// store and the freshness of the latest synchronisation job of a kind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"
#include "services/profit.hpp"
#include "services/stores.hpp"

namespace orvanta {

// One summary over the whole store list passed in.
struct DashboardSummary {
    // The size of the list, duplicates included.
    int64_t store_count = 0;
    int64_t marketplace_count = 0;
    // Distinct group ids; ungrouped stores add nothing.
    int64_t group_count = 0;
    // Stores whose status is anything but "active".
    int64_t abnormal_count = 0;
    // The sum of the positive settlement totals of every store id in the totals, listed or not.
    double gmv = 0;
    double net_profit = 0;  // not computed yet: always 0
    double ad_spend = 0;    // not computed yet: always 0
    double avg_acos = 0;    // not computed yet: always 0
    // summarize_stores does not set it, so from there it stays 0.
    int64_t alert_count = 0;
    // Defaults to true; summarize_stores sets it to true only when the settlement totals are
    // empty.
    bool data_pending = true;
};

// Copies a store's display fields and adds its settlement total.
struct StoreOverviewRow {
    std::string store_id;
    std::string display_name;
    std::string country_code;
    std::string marketplace_name;
    std::optional<std::string> group_name;
    std::string status;
    // 0 when the totals have no entry for the store.
    double settlement_total = 0;
    double net_profit = 0;  // not computed yet: always 0
    double acos = 0;        // not computed yet: always 0
};

// Reads its columns straight from sync_job; the field set decides the select list used by
// read_sync_freshness.
struct SyncFreshness {
    std::string job_type;
    // "never" when no job of the kind exists.
    std::string status;
    std::optional<std::string> last_run_at;
    std::optional<std::string> window_start;
    std::optional<std::string> window_end;
    std::optional<std::string> last_error;
    // 0 when no job exists.
    int64_t attempts = 0;
};

// Counts the stores and sums their positive totals; it does no I/O.
DashboardSummary summarize_stores(std::vector<Store> const& stores, SettlementTotals const& totals);
// Returns one row per store, in the list's order.
std::vector<StoreOverviewRow> overview_rows(std::vector<Store> const& stores, SettlementTotals const& totals);

// The latest job of `job_type`; a kind that never ran answers status "never".
Result<SyncFreshness> read_sync_freshness(db::Connection& connection, std::string const& job_type);

}  // namespace orvanta

// The quoted names are the keys the record carries over ipc; renaming one changes what the other
// side reads.
ORVANTA_RECORD(orvanta::DashboardSummary, orvanta::ipc::field("storeCount", &orvanta::DashboardSummary::store_count),
               orvanta::ipc::field("marketplaceCount", &orvanta::DashboardSummary::marketplace_count),
               orvanta::ipc::field("groupCount", &orvanta::DashboardSummary::group_count),
               orvanta::ipc::field("abnormalCount", &orvanta::DashboardSummary::abnormal_count),
               orvanta::ipc::field("gmv", &orvanta::DashboardSummary::gmv),
               orvanta::ipc::field("netProfit", &orvanta::DashboardSummary::net_profit),
               orvanta::ipc::field("adSpend", &orvanta::DashboardSummary::ad_spend),
               orvanta::ipc::field("avgAcos", &orvanta::DashboardSummary::avg_acos),
               orvanta::ipc::field("alertCount", &orvanta::DashboardSummary::alert_count),
               orvanta::ipc::field("dataPending", &orvanta::DashboardSummary::data_pending));

ORVANTA_RECORD(orvanta::StoreOverviewRow, orvanta::ipc::field("storeId", &orvanta::StoreOverviewRow::store_id),
               orvanta::ipc::field("displayName", &orvanta::StoreOverviewRow::display_name),
               orvanta::ipc::field("countryCode", &orvanta::StoreOverviewRow::country_code),
               orvanta::ipc::field("marketplaceName", &orvanta::StoreOverviewRow::marketplace_name),
               orvanta::ipc::field("groupName", &orvanta::StoreOverviewRow::group_name),
               orvanta::ipc::field("status", &orvanta::StoreOverviewRow::status),
               orvanta::ipc::field("settlementTotal", &orvanta::StoreOverviewRow::settlement_total),
               orvanta::ipc::field("netProfit", &orvanta::StoreOverviewRow::net_profit),
               orvanta::ipc::field("acos", &orvanta::StoreOverviewRow::acos));

// Keys for the freshness record.
ORVANTA_RECORD(orvanta::SyncFreshness, orvanta::ipc::field("jobType", &orvanta::SyncFreshness::job_type),
               orvanta::ipc::field("status", &orvanta::SyncFreshness::status),
               orvanta::ipc::field("lastRunAt", &orvanta::SyncFreshness::last_run_at),
               orvanta::ipc::field("windowStart", &orvanta::SyncFreshness::window_start),
               orvanta::ipc::field("windowEnd", &orvanta::SyncFreshness::window_end),
               orvanta::ipc::field("lastError", &orvanta::SyncFreshness::last_error),
               orvanta::ipc::field("attempts", &orvanta::SyncFreshness::attempts));
