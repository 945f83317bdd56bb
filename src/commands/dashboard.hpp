#pragma once
// The dashboard's commands; its records and figures live in services/dashboard.hpp.

#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/dashboard.hpp"

namespace orvanta::commands {

Result<DashboardSummary> dashboard_summary(AppState& state);
Result<std::vector<StoreOverviewRow>> store_overview(AppState& state);
Result<SyncFreshness> get_sync_freshness(AppState& state, std::string job_type);

std::vector<Command> dashboard_commands();

}  // namespace orvanta::commands
