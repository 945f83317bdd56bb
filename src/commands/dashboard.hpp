#pragma once
// The dashboard's figures: the summary over all stores, one overview row per
// store and the freshness of the latest synchronisation job of a kind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/profit.hpp"
#include "services/stores.hpp"

namespace orvanta::commands {

struct DashboardSummary {
    int64_t store_count = 0;
    int64_t marketplace_count = 0;
    int64_t group_count = 0;
    int64_t abnormal_count = 0;
    double gmv = 0;
    double net_profit = 0;  // not computed yet: always 0
    double ad_spend = 0;    // not computed yet: always 0
    double avg_acos = 0;    // not computed yet: always 0
    int64_t alert_count = 0;
    bool data_pending = true;
};

struct StoreOverviewRow {
    std::string store_id;
    std::string display_name;
    std::string country_code;
    std::string marketplace_name;
    std::optional<std::string> group_name;
    std::string status;
    double settlement_total = 0;
    double net_profit = 0;  // not computed yet: always 0
    double acos = 0;        // not computed yet: always 0
};

struct SyncFreshness {
    std::string job_type;
    std::string status;
    std::optional<std::string> last_run_at;
    std::optional<std::string> window_start;
    std::optional<std::string> window_end;
    std::optional<std::string> last_error;
    int64_t attempts = 0;
};

DashboardSummary summarize_stores(std::vector<Store> const& stores, SettlementTotals const& totals);
std::vector<StoreOverviewRow> overview_rows(std::vector<Store> const& stores, SettlementTotals const& totals);

Result<DashboardSummary> dashboard_summary(AppState& state);
Result<std::vector<StoreOverviewRow>> store_overview(AppState& state);
Result<SyncFreshness> get_sync_freshness(AppState& state, std::string job_type);

std::vector<Command> dashboard_commands();

}  // namespace orvanta::commands

ORVANTA_RECORD(orvanta::commands::DashboardSummary,
               orvanta::ipc::field("storeCount", &orvanta::commands::DashboardSummary::store_count),
               orvanta::ipc::field("marketplaceCount", &orvanta::commands::DashboardSummary::marketplace_count),
               orvanta::ipc::field("groupCount", &orvanta::commands::DashboardSummary::group_count),
               orvanta::ipc::field("abnormalCount", &orvanta::commands::DashboardSummary::abnormal_count),
               orvanta::ipc::field("gmv", &orvanta::commands::DashboardSummary::gmv),
               orvanta::ipc::field("netProfit", &orvanta::commands::DashboardSummary::net_profit),
               orvanta::ipc::field("adSpend", &orvanta::commands::DashboardSummary::ad_spend),
               orvanta::ipc::field("avgAcos", &orvanta::commands::DashboardSummary::avg_acos),
               orvanta::ipc::field("alertCount", &orvanta::commands::DashboardSummary::alert_count),
               orvanta::ipc::field("dataPending", &orvanta::commands::DashboardSummary::data_pending));

ORVANTA_RECORD(orvanta::commands::StoreOverviewRow,
               orvanta::ipc::field("storeId", &orvanta::commands::StoreOverviewRow::store_id),
               orvanta::ipc::field("displayName", &orvanta::commands::StoreOverviewRow::display_name),
               orvanta::ipc::field("countryCode", &orvanta::commands::StoreOverviewRow::country_code),
               orvanta::ipc::field("marketplaceName", &orvanta::commands::StoreOverviewRow::marketplace_name),
               orvanta::ipc::field("groupName", &orvanta::commands::StoreOverviewRow::group_name),
               orvanta::ipc::field("status", &orvanta::commands::StoreOverviewRow::status),
               orvanta::ipc::field("settlementTotal", &orvanta::commands::StoreOverviewRow::settlement_total),
               orvanta::ipc::field("netProfit", &orvanta::commands::StoreOverviewRow::net_profit),
               orvanta::ipc::field("acos", &orvanta::commands::StoreOverviewRow::acos));

ORVANTA_RECORD(orvanta::commands::SyncFreshness,
               orvanta::ipc::field("jobType", &orvanta::commands::SyncFreshness::job_type),
               orvanta::ipc::field("status", &orvanta::commands::SyncFreshness::status),
               orvanta::ipc::field("lastRunAt", &orvanta::commands::SyncFreshness::last_run_at),
               orvanta::ipc::field("windowStart", &orvanta::commands::SyncFreshness::window_start),
               orvanta::ipc::field("windowEnd", &orvanta::commands::SyncFreshness::window_end),
               orvanta::ipc::field("lastError", &orvanta::commands::SyncFreshness::last_error),
               orvanta::ipc::field("attempts", &orvanta::commands::SyncFreshness::attempts));
