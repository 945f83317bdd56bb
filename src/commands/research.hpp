#pragma once
// Keyword research and product candidate command bodies: the checks and
// rankings the service functions do not make themselves.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/research.hpp"

namespace orvanta::commands {

Result<std::string> upsert_keyword(db::Connection& connection, KeywordInput input);
Result<std::vector<ScoredKeyword>> rank_keywords(db::Connection& connection, std::optional<std::string> store_id);
Result<std::string> save_product_candidate(db::Connection& connection, ProductCandidateInput input);
Result<std::vector<ScoredCandidate>> rank_product_candidates(db::Connection& connection,
                                                             std::optional<std::string> store_id);
Result<void> set_candidate_status(db::Connection& connection, std::string id, std::string status);

}  // namespace orvanta::commands
