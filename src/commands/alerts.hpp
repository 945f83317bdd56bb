#pragma once
// Monitor alert command bodies: the filters and case notes the service
// functions take as records.

#include <optional>
#include <string>

#include "commands/command.hpp"
#include "services/alerts.hpp"

namespace orvanta::commands {

db::Rows<MonitorAlert> list_alerts(db::Connection& connection, std::optional<std::string> store_id,
                                   std::optional<std::string> status);
Result<std::string> advance_alert_case(db::Connection& connection, std::string id, std::optional<std::string> evidence,
                                       std::optional<std::string> appeal_draft, std::optional<std::string> resolution);

}  // namespace orvanta::commands
