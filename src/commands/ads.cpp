#include "commands/ads.hpp"

#include "clock.hpp"
#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

db::Rows<AdSearchTerm> list_ad_search_terms(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_ad_search_terms(connection, std::move(store_id));
}

Result<std::string> upsert_ad_search_term(AppState& state, AdSearchTermInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.search_term))
        return fail(AppError::invalid_input("store_id / search_term 不能为空"));
    auto connection = TRY(lock_db(state.db));
    return upsert_ad_search_term_row(*connection, new_uuid(), input);
}

Result<std::vector<AdSuggestion>> ppc_suggestions(AppState& state, std::optional<std::string> store_id,
                                                  double acos_target)
{
    auto connection = TRY(lock_db(state.db));
    auto rows = TRY(query_ad_search_terms(*connection, std::move(store_id)).collect());
    return suggest_for_search_terms(rows, acos_target);
}

Result<std::string> create_ad_change_plan(AppState& state, AdChangePlanInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.target))
        return fail(AppError::invalid_input("store_id / target 不能为空"));
    auto connection = TRY(lock_db(state.db));
    return insert_ad_change_plan(*connection, input);
}

db::Rows<AdChangePlan> list_ad_change_plans(db::Connection& connection, std::optional<std::string> store_id,
                                            std::optional<std::string> status)
{
    return query_ad_change_plans(connection, {std::move(store_id), std::move(status)});
}

Result<void> approve_ad_change_plan(AppState& state, std::string id, std::string approver)
{
    auto connection = TRY(lock_db(state.db));
    return approve_ad_change_plan_row(*connection, id, approver);
}

Result<void> reject_ad_change_plan(AppState& state, std::string id, std::string approver)
{
    auto connection = TRY(lock_db(state.db));
    return reject_ad_change_plan_row(*connection, id, approver);
}

Result<void> apply_ad_change_plan(AppState& state, std::string id)
{
    // One lock over the check, the day's count and the write, so two applies
    // cannot both pass the cap.
    auto connection = TRY(lock_db(state.db));
    auto now = local_now();
    return apply_ad_change_plan_row(*connection, id, format_local_date(now), format_local_datetime(now));
}

Result<void> rollback_ad_change_plan(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return rollback_ad_change_plan_row(*connection, id);
}

std::vector<Command> ads_commands()
{
    return {
        command<&list_ad_search_terms>("list_ad_search_terms", {"storeId"}),
        command<&upsert_ad_search_term>("upsert_ad_search_term", {"input"}),
        command<&ppc_suggestions>("ppc_suggestions", {"storeId", "acosTarget"}),
        command<&create_ad_change_plan>("create_ad_change_plan", {"input"}),
        command<&list_ad_change_plans>("list_ad_change_plans", {"storeId", "status"}),
        command<&approve_ad_change_plan>("approve_ad_change_plan", {"id", "approver"}),
        command<&reject_ad_change_plan>("reject_ad_change_plan", {"id", "approver"}),
        command<&apply_ad_change_plan>("apply_ad_change_plan", {"id"}),
        command<&rollback_ad_change_plan>("rollback_ad_change_plan", {"id"}),
    };
}

}  // namespace orvanta::commands
