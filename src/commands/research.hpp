#pragma once
// Keyword research and product candidate command bodies: the rankings over
// the rows the service functions read.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/research.hpp"

namespace orvanta::commands {

Result<std::vector<ScoredKeyword>> rank_keywords(db::Connection& connection, std::optional<std::string> store_id);
Result<std::vector<ScoredCandidate>> rank_product_candidates(db::Connection& connection,
                                                             std::optional<std::string> store_id);

}  // namespace orvanta::commands
