#pragma once
// The dashboard's command bodies; its records and figures live in services/dashboard.hpp.

#include <vector>

#include "commands/command.hpp"
#include "services/dashboard.hpp"

namespace orvanta::commands {

Result<DashboardSummary> dashboard_summary(db::Connection& connection);
Result<std::vector<StoreOverviewRow>> store_overview(db::Connection& connection);

}  // namespace orvanta::commands
