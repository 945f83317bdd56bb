#pragma once
// Advertising commands: search terms, suggestions and the change-plan workflow.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/ads.hpp"

namespace orvanta::commands {

db::Rows<AdSearchTerm> list_ad_search_terms(db::Connection& connection, std::optional<std::string> store_id);
Result<std::string> upsert_ad_search_term(AppState& state, AdSearchTermInput input);
Result<std::vector<AdSuggestion>> ppc_suggestions(AppState& state, std::optional<std::string> store_id,
                                                  double acos_target);
Result<std::string> create_ad_change_plan(AppState& state, AdChangePlanInput input);
db::Rows<AdChangePlan> list_ad_change_plans(db::Connection& connection, std::optional<std::string> store_id,
                                            std::optional<std::string> status);
Result<void> approve_ad_change_plan(AppState& state, std::string id, std::string approver);
Result<void> reject_ad_change_plan(AppState& state, std::string id, std::string approver);
Result<void> apply_ad_change_plan(AppState& state, std::string id);
Result<void> rollback_ad_change_plan(AppState& state, std::string id);

std::vector<Command> ads_commands();

}  // namespace orvanta::commands
