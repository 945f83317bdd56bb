#include "commands/ads.hpp"

#include "util/clock.hpp"

namespace orvanta::commands {

Result<std::vector<AdSuggestion>> ppc_suggestions(db::Connection& connection, std::optional<std::string> store_id,
                                                  double acos_target)
{
    auto rows = TRY(query_ad_search_terms(connection, std::move(store_id)).collect());
    return suggest_for_search_terms(rows, acos_target);
}

db::Rows<AdChangePlan> list_ad_change_plans(db::Connection& connection, std::optional<std::string> store_id,
                                            std::optional<std::string> status)
{
    return query_ad_change_plans(connection, {std::move(store_id), std::move(status)});
}

// The check, the day's count and the write run under the one lock the
// command holds, so two applies cannot both pass the cap.
Result<void> apply_ad_change_plan(db::Connection& connection, std::string id)
{
    auto now = local_now();
    return apply_ad_change_plan_row(connection, id, format_local_date(now), format_local_datetime(now));
}

}  // namespace orvanta::commands
