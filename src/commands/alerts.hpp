#pragma once
// Monitor alert and alert case commands.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/alerts.hpp"

namespace orvanta::commands {

Result<std::string> create_alert(AppState& state, MonitorAlertInput input);
db::Rows<MonitorAlert> list_alerts(db::Connection& connection, std::optional<std::string> store_id,
                                   std::optional<std::string> status);
Result<void> set_alert_status(AppState& state, std::string id, std::string status);
Result<std::string> open_alert_case(AppState& state, std::string alert_id, std::optional<std::string> assignee,
                                    std::optional<std::string> due_date);
db::Rows<AlertCase> list_alert_cases(db::Connection& connection, std::optional<std::string> store_id);
Result<std::string> advance_alert_case(AppState& state, std::string id, std::optional<std::string> evidence,
                                       std::optional<std::string> appeal_draft, std::optional<std::string> resolution);
Result<void> close_alert_case(AppState& state, std::string id, std::optional<std::string> resolution);

std::vector<Command> alert_commands();

}  // namespace orvanta::commands
