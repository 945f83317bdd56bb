/*
 * Reads keyword or product candidate rows with the optional store filter, collects them in full
 * and ranks them; a failed read returns its error before any ranking.
 */
#include "commands/research.hpp"

namespace orvanta::commands {

Result<std::vector<ScoredKeyword>> rank_keywords(db::Connection& connection, std::optional<std::string> store_id)
{
    return rank_keyword_records(TRY(query_keywords(connection, std::move(store_id)).collect()));
}

Result<std::vector<ScoredCandidate>> rank_product_candidates(db::Connection& connection,
                                                             std::optional<std::string> store_id)
{
    return rank_candidate_records(TRY(query_product_candidates(connection, std::move(store_id)).collect()));
}

}  // namespace orvanta::commands
