#include "commands/research.hpp"

#include <fmt/core.h>

#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::string> upsert_keyword(db::Connection& connection, KeywordInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.keyword))
        return fail(AppError::invalid_input("store_id / keyword 不能为空"));
    return upsert_keyword_research(connection, new_uuid(), input);
}

Result<std::vector<ScoredKeyword>> rank_keywords(db::Connection& connection, std::optional<std::string> store_id)
{
    return rank_keyword_records(TRY(query_keywords(connection, std::move(store_id)).collect()));
}

Result<std::string> save_product_candidate(db::Connection& connection, ProductCandidateInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.title))
        return fail(AppError::invalid_input("store_id / title 不能为空"));
    auto id = input.id ? *input.id : new_uuid();
    return upsert_product_candidate(connection, id, input);
}

Result<std::vector<ScoredCandidate>> rank_product_candidates(db::Connection& connection,
                                                             std::optional<std::string> store_id)
{
    return rank_candidate_records(TRY(query_product_candidates(connection, std::move(store_id)).collect()));
}

Result<void> set_candidate_status(db::Connection& connection, std::string id, std::string status)
{
    if (!is_candidate_status(status)) return fail(AppError::invalid_input(fmt::format("非法选品状态: {}", status)));
    return set_product_candidate_status(connection, id, status);
}

}  // namespace orvanta::commands
