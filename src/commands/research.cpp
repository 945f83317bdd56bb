#include "commands/research.hpp"

#include <fmt/core.h>

#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::string> upsert_keyword(AppState& state, KeywordInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.keyword))
        return fail(AppError::invalid_input("store_id / keyword 不能为空"));
    auto connection = TRY(lock_db(state.db));
    return upsert_keyword_research(*connection, new_uuid(), input);
}

Result<std::vector<ScoredKeyword>> rank_keywords(AppState& state, std::optional<std::string> store_id)
{
    auto connection = TRY(lock_db(state.db));
    return rank_keyword_records(TRY(query_keywords(*connection, std::move(store_id)).collect()));
}

Result<std::string> save_product_candidate(AppState& state, ProductCandidateInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.title))
        return fail(AppError::invalid_input("store_id / title 不能为空"));
    auto id = input.id ? *input.id : new_uuid();
    auto connection = TRY(lock_db(state.db));
    return upsert_product_candidate(*connection, id, input);
}

Result<std::vector<ScoredCandidate>> rank_product_candidates(AppState& state, std::optional<std::string> store_id)
{
    auto connection = TRY(lock_db(state.db));
    return rank_candidate_records(TRY(query_product_candidates(*connection, std::move(store_id)).collect()));
}

Result<void> set_candidate_status(AppState& state, std::string id, std::string status)
{
    if (!is_candidate_status(status)) return fail(AppError::invalid_input(fmt::format("非法选品状态: {}", status)));
    auto connection = TRY(lock_db(state.db));
    return set_product_candidate_status(*connection, id, status);
}

std::vector<Command> research_commands()
{
    return {
        command<&upsert_keyword>("upsert_keyword", {"input"}),
        command<&rank_keywords>("rank_keywords", {"storeId"}),
        command<&save_product_candidate>("save_product_candidate", {"input"}),
        command<&rank_product_candidates>("rank_product_candidates", {"storeId"}),
        command<&set_candidate_status>("set_candidate_status", {"id", "status"}),
    };
}

}  // namespace orvanta::commands
