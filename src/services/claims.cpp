/*
 * Stores reimbursement claims and moves them through their statuses: filed from discovered,
 * approved from filed, reimbursed from approved, and rejected from filed or approved, each move
 * going through workflow::transition with the status it must leave. A new claim's amount is
 * computed as quantity times unit cost. Listing adds the days left in the claim window, counted
 * from a caller-given today, and shows an overdue discovered claim as expired without storing
 * that. Dates are parsed as year-month-day text and compared as whole days.
 */
#include "services/claims.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "database/workflow.hpp"
#include "util/clock.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// Built once from the record's column list; shared by the single lookup and the list query.
std::string const SELECT_CLAIMS =
    fmt::format("SELECT {} FROM reimbursement_claim", db::select_list<ReimbursementClaim>());

// Both texts are fmt patterns filled at run time: the id, or the current status and then the
// required one.
constexpr workflow::Workflow CLAIM_FLOW{
    .table = "reimbursement_claim",
    .not_found = "索赔 {} 不存在",
    .wrong_status = "索赔当前状态 {}，非法流转（需 {}）",
};

// The claim, which must exist and be in `required`.
Result<ReimbursementClaim> load_claim_in_status(db::Connection& connection, std::string_view id,
                                                std::string_view required)
{
    auto claim = TRY(get_reimbursement_claim(connection, id));
    if (!claim) return fail(AppError::not_found(fmt::format(fmt::runtime(CLAIM_FLOW.not_found), id)));
    if (claim->status != required)
        return fail(
            AppError::invalid_input(fmt::format(fmt::runtime(CLAIM_FLOW.wrong_status), claim->status, required)));
    return std::move(*claim);
}

// Moves the claim from `from` to `to`; a given case number replaces the stored one.
Result<void> set_claim_status(db::Connection& connection, std::string_view id, std::string_view from,
                              std::string_view to, std::optional<std::string> const& case_number = std::nullopt)
{
    return workflow::transition(
        connection, CLAIM_FLOW, id, from,
        "status = ?3, case_number = COALESCE(?4, case_number), updated_at = datetime('now','localtime')",
        {std::string(to), db::opt(case_number)});
}

// `part` as a number when it is wholly ASCII digits, `min_digits` to `max_digits` of them.
std::optional<int> parse_digits(std::string_view part, size_t min_digits, size_t max_digits)
{
    // Digits are checked by hand because from_chars alone would accept a leading '-'; with at most
    // four digits the int cannot overflow. For example, "007" fails a 1-to-2 limit, and "+5" is
    // refused.
    if (part.size() < min_digits || part.size() > max_digits) return std::nullopt;
    for (char c : part)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

store_filter::ListQuery const CLAIM_LIST{SELECT_CLAIMS, "created_at DESC"};

Result<std::string> insert_reimbursement_claim(db::Connection& connection, ReimbursementClaimInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.claim_type))
        return fail(AppError::invalid_input("store_id / claim_type 不能为空"));
    // With N input columns, id is ?1, the columns follow from ?2, and the amount is ?{N+2}; for N
    // = 5 it is ?7.
    static std::string const sql = [] {
        auto const count = db::column_names<ReimbursementClaimInput>().size();
        return fmt::format("INSERT INTO reimbursement_claim (id, {}, claim_amount) VALUES (?1, {}, ?{})",
                           db::insert_columns<ReimbursementClaimInput>(), db::placeholders(count, 2), count + 2);
    }();
    // The amount is never taken from the input: 3 × 12.5 stores 37.5.
    double claim_amount = static_cast<double>(input.quantity) * input.unit_cost;
    auto id = new_uuid();
    auto params = db::record_params(input, {id});
    // Appended last to match the final placeholder.
    params.emplace_back(claim_amount);
    TRY_VOID(db::execute(connection, sql, params));
    return id;
}

Result<std::optional<ReimbursementClaim>> get_reimbursement_claim(db::Connection& connection, std::string_view id)
{
    return db::query_optional<ReimbursementClaim>(connection, fmt::format("{} WHERE id=?1", SELECT_CLAIMS), {id},
                                                  read_reimbursement_claim_row);
}

db::Rows<ReimbursementClaim> list_reimbursement_claims(db::Connection& connection, store_filter::Filters const& filters,
                                                       std::string_view today)
{
    // Each claim's window is counted from the day the list is read.
    auto read = [today = std::string(today)](db::Row const& row) -> Result<ReimbursementClaim> {
        auto claim = TRY(read_reimbursement_claim_row(row));
        if (!claim.event_date) return claim;
        claim.window_days_left = claim_window_days_left(*claim.event_date, today);
        // Only the returned record changes; the stored status stays DISCOVERED.
        if (claim.status == claim_status::DISCOVERED && claim.window_days_left && *claim.window_days_left < 0)
            claim.status = claim_status::EXPIRED;
        return claim;
    };
    return store_filter::rows<ReimbursementClaim>(connection, CLAIM_LIST, filters, std::move(read));
}

Result<void> file_reimbursement_claim(db::Connection& connection, std::string_view id,
                                      std::optional<std::string> const& case_number, std::string_view today)
{
    auto claim = TRY(load_claim_in_status(connection, id, claim_status::DISCOVERED));
    // A missing or unparsable date skips the check, and 0 days left, the window's last day, still
    // allows filing.
    if (claim.event_date) {
        auto left = claim_window_days_left(*claim.event_date, today);
        if (left && *left < 0) return fail(AppError::invalid_input("已超过索赔窗口（~60 天），无法提交"));
    }
    return set_claim_status(connection, id, claim_status::DISCOVERED, claim_status::FILED, case_number);
}

Result<void> approve_reimbursement_claim(db::Connection& connection, std::string_view id)
{
    return set_claim_status(connection, id, claim_status::FILED, claim_status::APPROVED);
}

Result<void> reimburse_reimbursement_claim(db::Connection& connection, std::string_view id)
{
    return set_claim_status(connection, id, claim_status::APPROVED, claim_status::REIMBURSED);
}

Result<void> reject_reimbursement_claim(db::Connection& connection, std::string_view id)
{
    // The status read here is passed as the required from-status, so one call covers both FILED
    // and APPROVED.
    auto current = TRY(workflow::status_of(connection, CLAIM_FLOW, id));
    if (current != claim_status::FILED && current != claim_status::APPROVED)
        return fail(AppError::invalid_input("仅已提交/已批准的索赔可驳回"));
    return set_claim_status(connection, id, current, claim_status::REJECTED);
}

Result<ReimbursementClaim> read_reimbursement_claim_row(db::Row const& row)
{
    return db::read_record<ReimbursementClaim>(row);
}

std::string today_date() { return today_local(); }

std::optional<std::chrono::year_month_day> parse_ymd_date(std::string_view text)
{
    // Splits on the first two '-': the year must be exactly four digits and the month and day one
    // or two, so "2024-3-7" parses, "24-03-07" does not, and any text after the day fails the
    // digit check. 2024-02-30 fails ok().
    auto trimmed = text::trim(text);
    std::string_view rest = trimmed;
    auto first = rest.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = rest.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto year = parse_digits(rest.substr(0, first), 4, 4);
    auto month = parse_digits(rest.substr(first + 1, second - first - 1), 1, 2);
    auto day = parse_digits(rest.substr(second + 1), 1, 2);
    if (!year || !month || !day) return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                     std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::optional<int64_t> claim_window_days_left(std::string_view event_date, std::string_view today)
{
    auto event = parse_ymd_date(event_date);
    if (!event) return std::nullopt;
    auto now = parse_ymd_date(today);
    if (!now) return std::nullopt;
    // Counted in whole days through sys_days: with event 2024-01-01 and today 2024-01-31, elapsed
    // is 30 and the result is CLAIM_WINDOW_DAYS − 30; a future event date gives more than the full
    // window.
    auto elapsed = std::chrono::sys_days{*now} - std::chrono::sys_days{*event};
    return CLAIM_WINDOW_DAYS - static_cast<int64_t>(elapsed.count());
}

}  // namespace orvanta
