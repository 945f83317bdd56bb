/*
 * Keeps search-term report rows and advertising change plans in the database, and derives
 * suggestions from the rows in memory. The SQL column lists come from the record helpers, so
 * statements follow the struct fields in order. Every plan status change goes through
 * workflow::transition with PLAN_FLOW. Applying a plan first loads it, so its store is known, and
 * counts that store's plans already applied on the given day before moving it.
 */
#include "services/ads.hpp"

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "database/workflow.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// The column list is built once at static initialisation, and read_record expects columns in the
// same order.
std::string const SELECT_SEARCH_TERMS = fmt::format("SELECT {} FROM ad_search_term", db::select_list<AdSearchTerm>());

std::string const SELECT_PLANS = fmt::format("SELECT {} FROM ad_change_plan", db::select_list<AdChangePlan>());

// The templates take the plan id, or the actual status and then the required one, as
// load_ad_change_plan_in_status fills them.
constexpr workflow::Workflow PLAN_FLOW{
    .table = "ad_change_plan",
    .not_found = "变更计划 {} 不存在",
    .wrong_status = "计划当前状态 {}，非法状态流转（需 {}）",
};

// Moves a plan from `from` to `to`; a given approver replaces the recorded one.
Result<void> move_plan(db::Connection& connection, std::string_view id, std::string_view from, std::string_view to,
                       std::optional<std::string_view> approver = std::nullopt)
{
    // A null approver makes COALESCE keep the recorded one; rollback passes none.
    return workflow::transition(connection, PLAN_FLOW, id, from, "status=?3, approver=COALESCE(?4, approver)",
                                {to, approver ? db::Param{*approver} : db::Param{nullptr}});
}

std::optional<AdSuggestion> suggest(AdSearchTerm const& row, double bid_down_above, double harvest_below,
                                    double target_percent)
{
    // The negate test runs first and needs no ACOS. For example, spend 7.5 with 0 orders gives
    // "negate" with metric 7.5.
    if (row.spend >= 5.0 && row.orders == 0)
        return AdSuggestion{row.search_term, "negate", fmt::format("花费 ${:.2f} 且 0 出单，建议否定", row.spend),
                            row.spend};
    // Without sales there is no ACOS, so neither bid suggestion can apply.
    if (!row.acos) return std::nullopt;
    double acos = *row.acos;
    // With acos_target 0.2 the limits are 0.3 and 0.14. ACOS 0.35 gives "bid_down"; ACOS 0.1 with
    // 3 orders gives "harvest". The metric is the fraction, not the percentage.
    if (acos > bid_down_above)
        return AdSuggestion{row.search_term, "bid_down",
                            fmt::format("ACOS {:.1f}% 超目标 {:.1f}%，建议降价", acos * 100.0, target_percent), acos};
    if (acos < harvest_below && row.orders >= 3)
        return AdSuggestion{row.search_term, "harvest",
                            fmt::format("出单 {} 且 ACOS {:.1f}% 低，建议收割/加价", row.orders, acos * 100.0), acos};
    return std::nullopt;
}

}  // namespace

store_filter::ListQuery const SEARCH_TERM_LIST{SELECT_SEARCH_TERMS, "spend DESC"};
store_filter::ListQuery const CHANGE_PLAN_LIST{SELECT_PLANS, "created_at DESC"};

Result<std::string> upsert_ad_search_term_row(db::Connection& connection, std::string_view id,
                                              AdSearchTermInput const& input)
{
    // The input's columns, then acos, which is computed from them.
    static std::string const sql = fmt::format(
        "INSERT INTO ad_search_term (id, {}, acos) VALUES (?1, {}) "
        "ON CONFLICT(store_id, campaign, ad_group, search_term, report_date) DO UPDATE SET {}, "
        "acos = excluded.acos RETURNING id",
        db::insert_columns<AdSearchTermInput>(), db::placeholders(db::column_names<AdSearchTermInput>().size() + 1, 2),
        db::excluded_assignments<AdSearchTermInput>(
            {"store_id", "campaign", "ad_group", "search_term", "report_date"}));
    std::optional<double> acos;
    // Sales of zero or less leave ACOS absent, which avoids dividing by zero. Spend 12 and sales
    // 48 give 0.25.
    if (input.sales > 0) acos = input.spend / input.sales;
    auto params = db::record_params(input);
    // The id goes first to bind ?1. The placeholders start at ?2, cover every input column plus
    // one, and so end with the ACOS value appended next.
    params.insert(params.begin(), id);
    params.push_back(db::opt(acos));
    // RETURNING yields the existing row's id on a conflict, not the id passed in.
    return db::query_one<std::string>(connection, sql, params, db::read_text0);
}

Result<std::string> save_ad_search_term(db::Connection& connection, AdSearchTermInput const& input)
{
    // Blank keys are refused before anything is written.
    if (text::is_blank(input.store_id) || text::is_blank(input.search_term))
        return fail(AppError::invalid_input("store_id / search_term 不能为空"));
    // The fresh id is kept only when no matching row exists.
    return upsert_ad_search_term_row(connection, new_uuid(), input);
}

db::Rows<AdSearchTerm> query_ad_search_terms(db::Connection& connection, std::optional<std::string> store_id)
{
    // Only the store filter applies here; the second filter slot stays empty.
    return store_filter::rows<AdSearchTerm>(connection, SEARCH_TERM_LIST, {std::move(store_id), std::nullopt},
                                            read_ad_search_term_row);
}

std::vector<AdSuggestion> suggest_for_search_terms(std::vector<AdSearchTerm> const& rows, double acos_target)
{
    // Limits: above 1.5 times the target suggests a lower bid, below 0.7 times it suggests
    // harvesting; they are computed once for all rows.
    double bid_down_above = acos_target * 1.5;
    double harvest_below = acos_target * 0.7;
    double target_percent = acos_target * 100.0;
    std::vector<AdSuggestion> suggestions;
    for (auto const& row : rows)
        if (auto one = suggest(row, bid_down_above, harvest_below, target_percent)) suggestions.push_back(*one);
    return suggestions;
}

Result<std::string> insert_ad_change_plan(db::Connection& connection, AdChangePlanInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.target))
        return fail(AppError::invalid_input("store_id / target 不能为空"));
    static std::string const sql = fmt::format("INSERT INTO ad_change_plan (id, {}, status) VALUES (?1, {}, 'draft')",
                                               db::insert_columns<AdChangePlanInput>(),
                                               db::placeholders(db::column_names<AdChangePlanInput>().size(), 2));
    auto id = new_uuid();
    auto params = db::record_params(input);
    // The view points into id, which outlives the execute call.
    params.insert(params.begin(), std::string_view(id));
    TRY_VOID(db::execute(connection, sql, params));
    return id;
}

db::Rows<AdChangePlan> query_ad_change_plans(db::Connection& connection, store_filter::Filters const& filters)
{
    return store_filter::rows<AdChangePlan>(connection, CHANGE_PLAN_LIST, filters, read_ad_change_plan_row);
}

Result<AdChangePlan> load_ad_change_plan_in_status(db::Connection& connection, std::string_view id,
                                                   std::string_view required)
{
    auto plan = TRY(db::query_optional<AdChangePlan>(connection, fmt::format("{} WHERE id=?1", SELECT_PLANS), {id},
                                                     read_ad_change_plan_row));
    // fmt::runtime is needed because the template is not a compile-time format string.
    if (!plan) return fail(AppError::not_found(fmt::format(fmt::runtime(PLAN_FLOW.not_found), id)));
    if (plan->status != required)
        return fail(AppError::invalid_input(fmt::format(fmt::runtime(PLAN_FLOW.wrong_status), plan->status, required)));
    return std::move(*plan);
}

Result<void> approve_ad_change_plan_row(db::Connection& connection, std::string_view id, std::string_view approver)
{
    return move_plan(connection, id, plan_status::DRAFT, plan_status::APPROVED, approver);
}

Result<void> reject_ad_change_plan_row(db::Connection& connection, std::string_view id, std::string_view approver)
{
    return move_plan(connection, id, plan_status::DRAFT, plan_status::REJECTED, approver);
}

Result<void> apply_ad_change_plan_row(db::Connection& connection, std::string_view id, std::string_view today,
                                      std::string_view now)
{
    // Loading first refuses a plan that is missing or not approved before the count runs.
    auto plan = TRY(load_ad_change_plan_in_status(connection, id, plan_status::APPROVED));
    // Only plans still in status applied count, so a rolled-back plan frees its place for that
    // day.
    auto applied_today = TRY(db::query_one<int64_t>(
        connection,
        "SELECT COUNT(*) FROM ad_change_plan WHERE store_id=?1 AND status='applied' AND date(applied_at)=?2",
        {plan.store_id, today}, db::read_integer0));
    // At the cap of 50 already applied today, the 51st plan is refused.
    if (applied_today >= DAILY_APPLIED_PLAN_CAP)
        return fail(AppError::invalid_input(
            fmt::format("已达每日变更上限（{}），请明日再试或人工核查", DAILY_APPLIED_PLAN_CAP)));
    // The transition checks the approved status again as it writes, and records `now` as the
    // applied time.
    return workflow::transition(connection, PLAN_FLOW, id, plan_status::APPROVED, "status=?3, applied_at=?4",
                                {plan_status::APPLIED, now});
}

Result<void> rollback_ad_change_plan_row(db::Connection& connection, std::string_view id)
{
    return move_plan(connection, id, plan_status::APPLIED, plan_status::ROLLED_BACK);
}

Result<AdSearchTerm> read_ad_search_term_row(db::Row const& row) { return db::read_record<AdSearchTerm>(row); }

Result<AdChangePlan> read_ad_change_plan_row(db::Row const& row) { return db::read_record<AdChangePlan>(row); }

}  // namespace orvanta
