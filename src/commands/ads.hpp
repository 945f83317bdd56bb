#pragma once
// Advertising command bodies: the suggestions, filters and clock the service
// functions do not take themselves.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/ads.hpp"

namespace orvanta::commands {

Result<std::vector<AdSuggestion>> ppc_suggestions(db::Connection& connection, std::optional<std::string> store_id,
                                                  double acos_target);
db::Rows<AdChangePlan> list_ad_change_plans(db::Connection& connection, std::optional<std::string> store_id,
                                            std::optional<std::string> status);
Result<void> apply_ad_change_plan(db::Connection& connection, std::string id);

}  // namespace orvanta::commands
