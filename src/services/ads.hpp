#pragma once
// Sponsored-ads data of each store: search-term report rows, the bid and
// negation suggestions derived from them, and advertising change plans with
// their approval workflow (draft -> approved -> applied -> rolled_back, or
// draft -> rejected).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct AdSearchTerm {
    std::string id;
    std::string store_id;
    std::optional<std::string> campaign;
    std::optional<std::string> ad_group;
    std::string search_term;
    int64_t impressions = 0;
    int64_t clicks = 0;
    double spend = 0;
    double sales = 0;
    int64_t orders = 0;
    std::optional<double> acos;  // spend / sales, absent without sales
    std::optional<std::string> report_date;
};

struct AdSearchTermInput {
    std::string store_id;
    std::optional<std::string> campaign;
    std::optional<std::string> ad_group;
    std::string search_term;
    int64_t impressions = 0;
    int64_t clicks = 0;
    double spend = 0;
    double sales = 0;
    int64_t orders = 0;
    std::optional<std::string> report_date;
};

struct AdSuggestion {
    std::string search_term;
    std::string kind;  // "negate", "bid_down" or "harvest"
    std::string reason;
    double metric = 0;
};

struct AdChangePlan {
    std::string id;
    std::string store_id;
    std::string plan_type;
    std::string target;
    std::optional<std::string> current_value;
    std::optional<std::string> proposed_value;
    std::optional<std::string> reason;
    std::optional<std::string> simulated_impact;
    std::string status;
    std::optional<std::string> approver;
    std::string created_at;
    std::optional<std::string> applied_at;
};

struct AdChangePlanInput {
    std::string store_id;
    std::string plan_type;
    std::string target;
    std::optional<std::string> current_value;
    std::optional<std::string> proposed_value;
    std::optional<std::string> reason;
    std::optional<std::string> simulated_impact;
};

namespace plan_status {
inline constexpr std::string_view DRAFT = "draft";
inline constexpr std::string_view APPROVED = "approved";
inline constexpr std::string_view REJECTED = "rejected";
inline constexpr std::string_view APPLIED = "applied";
inline constexpr std::string_view ROLLED_BACK = "rolled_back";
}  // namespace plan_status

// Plans of one store that may be applied on one local day.
inline constexpr int64_t DAILY_APPLIED_PLAN_CAP = 50;

// Writes the row of that store, campaign, ad group, search term and report
// date (rows missing one of them never merge). Answers the id of the row written.
Result<std::string> upsert_ad_search_term_row(db::Connection& connection, std::string_view id,
                                              AdSearchTermInput const& input);
// The same under a new id, once the store id and search term are not blank.
Result<std::string> save_ad_search_term(db::Connection& connection, AdSearchTermInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const SEARCH_TERM_LIST;
// Highest spend first.
db::Rows<AdSearchTerm> query_ad_search_terms(db::Connection& connection, std::optional<std::string> store_id);

// At most one suggestion per row, in row order; `acos_target` is a fraction.
std::vector<AdSuggestion> suggest_for_search_terms(std::vector<AdSearchTerm> const& rows, double acos_target);

// Inserts a plan in status "draft" once the store id and target are not
// blank; answers its new id.
Result<std::string> insert_ad_change_plan(db::Connection& connection, AdChangePlanInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const CHANGE_PLAN_LIST;
// Newest first; the filters are numbered store first, then status.
db::Rows<AdChangePlan> query_ad_change_plans(db::Connection& connection, store_filter::Filters const& filters);

// The plan, provided it is in `required`: NotFound or InvalidInput otherwise.
Result<AdChangePlan> load_ad_change_plan_in_status(db::Connection& connection, std::string_view id,
                                                   std::string_view required);

// The workflow steps. Each refuses, writing nothing, when the plan is not in
// the step's required status; NotFound when there is no such plan.
Result<void> approve_ad_change_plan_row(db::Connection& connection, std::string_view id, std::string_view approver);
Result<void> reject_ad_change_plan_row(db::Connection& connection, std::string_view id, std::string_view approver);
// Also refused once the plan's store has reached the daily cap on `today`
// ("YYYY-MM-DD"); `now` is the local time recorded as applied.
Result<void> apply_ad_change_plan_row(db::Connection& connection, std::string_view id, std::string_view today,
                                      std::string_view now);
Result<void> rollback_ad_change_plan_row(db::Connection& connection, std::string_view id);

Result<AdSearchTerm> read_ad_search_term_row(db::Row const& row);
Result<AdChangePlan> read_ad_change_plan_row(db::Row const& row);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::AdSearchTerm, orvanta::ipc::field("id", &orvanta::AdSearchTerm::id),
               orvanta::ipc::field("storeId", &orvanta::AdSearchTerm::store_id),
               orvanta::ipc::field("campaign", &orvanta::AdSearchTerm::campaign),
               orvanta::ipc::field("adGroup", &orvanta::AdSearchTerm::ad_group),
               orvanta::ipc::field("searchTerm", &orvanta::AdSearchTerm::search_term),
               orvanta::ipc::field("impressions", &orvanta::AdSearchTerm::impressions),
               orvanta::ipc::field("clicks", &orvanta::AdSearchTerm::clicks),
               orvanta::ipc::field("spend", &orvanta::AdSearchTerm::spend),
               orvanta::ipc::field("sales", &orvanta::AdSearchTerm::sales),
               orvanta::ipc::field("orders", &orvanta::AdSearchTerm::orders),
               orvanta::ipc::field("acos", &orvanta::AdSearchTerm::acos),
               orvanta::ipc::field("reportDate", &orvanta::AdSearchTerm::report_date));

ORVANTA_RECORD(orvanta::AdSearchTermInput, orvanta::ipc::field("storeId", &orvanta::AdSearchTermInput::store_id),
               orvanta::ipc::field("campaign", &orvanta::AdSearchTermInput::campaign),
               orvanta::ipc::field("adGroup", &orvanta::AdSearchTermInput::ad_group),
               orvanta::ipc::field("searchTerm", &orvanta::AdSearchTermInput::search_term),
               orvanta::ipc::defaulted("impressions", &orvanta::AdSearchTermInput::impressions),
               orvanta::ipc::defaulted("clicks", &orvanta::AdSearchTermInput::clicks),
               orvanta::ipc::defaulted("spend", &orvanta::AdSearchTermInput::spend),
               orvanta::ipc::defaulted("sales", &orvanta::AdSearchTermInput::sales),
               orvanta::ipc::defaulted("orders", &orvanta::AdSearchTermInput::orders),
               orvanta::ipc::field("reportDate", &orvanta::AdSearchTermInput::report_date));

ORVANTA_RECORD(orvanta::AdSuggestion, orvanta::ipc::field("searchTerm", &orvanta::AdSuggestion::search_term),
               orvanta::ipc::field("kind", &orvanta::AdSuggestion::kind),
               orvanta::ipc::field("reason", &orvanta::AdSuggestion::reason),
               orvanta::ipc::field("metric", &orvanta::AdSuggestion::metric));

ORVANTA_RECORD(orvanta::AdChangePlan, orvanta::ipc::field("id", &orvanta::AdChangePlan::id),
               orvanta::ipc::field("storeId", &orvanta::AdChangePlan::store_id),
               orvanta::ipc::field("planType", &orvanta::AdChangePlan::plan_type),
               orvanta::ipc::field("target", &orvanta::AdChangePlan::target),
               orvanta::ipc::field("currentValue", &orvanta::AdChangePlan::current_value),
               orvanta::ipc::field("proposedValue", &orvanta::AdChangePlan::proposed_value),
               orvanta::ipc::field("reason", &orvanta::AdChangePlan::reason),
               orvanta::ipc::field("simulatedImpact", &orvanta::AdChangePlan::simulated_impact),
               orvanta::ipc::field("status", &orvanta::AdChangePlan::status),
               orvanta::ipc::field("approver", &orvanta::AdChangePlan::approver),
               orvanta::ipc::field("createdAt", &orvanta::AdChangePlan::created_at),
               orvanta::ipc::field("appliedAt", &orvanta::AdChangePlan::applied_at));

ORVANTA_RECORD(orvanta::AdChangePlanInput, orvanta::ipc::field("storeId", &orvanta::AdChangePlanInput::store_id),
               orvanta::ipc::field("planType", &orvanta::AdChangePlanInput::plan_type),
               orvanta::ipc::field("target", &orvanta::AdChangePlanInput::target),
               orvanta::ipc::field("currentValue", &orvanta::AdChangePlanInput::current_value),
               orvanta::ipc::field("proposedValue", &orvanta::AdChangePlanInput::proposed_value),
               orvanta::ipc::field("reason", &orvanta::AdChangePlanInput::reason),
               orvanta::ipc::field("simulatedImpact", &orvanta::AdChangePlanInput::simulated_impact));
