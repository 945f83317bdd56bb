#pragma once
// Advertising command bodies: the checks, filters and clock the service
// functions do not take themselves.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/ads.hpp"

namespace orvanta::commands {

Result<std::string> upsert_ad_search_term(db::Connection& connection, AdSearchTermInput input);
Result<std::vector<AdSuggestion>> ppc_suggestions(db::Connection& connection, std::optional<std::string> store_id,
                                                  double acos_target);
Result<std::string> create_ad_change_plan(db::Connection& connection, AdChangePlanInput input);
db::Rows<AdChangePlan> list_ad_change_plans(db::Connection& connection, std::optional<std::string> store_id,
                                            std::optional<std::string> status);
Result<void> apply_ad_change_plan(db::Connection& connection, std::string id);

}  // namespace orvanta::commands
