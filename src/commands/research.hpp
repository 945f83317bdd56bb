#pragma once
// Keyword research and product candidate commands.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/research.hpp"

namespace orvanta::commands {

Result<std::string> upsert_keyword(AppState& state, KeywordInput input);
Result<std::vector<ScoredKeyword>> rank_keywords(AppState& state, std::optional<std::string> store_id);
Result<std::string> save_product_candidate(AppState& state, ProductCandidateInput input);
Result<std::vector<ScoredCandidate>> rank_product_candidates(AppState& state, std::optional<std::string> store_id);
Result<void> set_candidate_status(AppState& state, std::string id, std::string status);

std::vector<Command> research_commands();

}  // namespace orvanta::commands
