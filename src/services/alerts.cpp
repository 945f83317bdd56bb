/*
 * Keeps monitor alerts and the cases opened to handle them in SQL tables, through one shared
 * connection passed to every call. Creating an alert checks the store id and title, then inserts
 * with a default severity. Opening a case reads the alert for its store id, inserts the case and
 * marks the alert acknowledged. A case advances one step per call along a fixed stage list,
 * merging only the notes given, and reaching the last stage also resolves its alert. Closing sets
 * a stage outside that list, so a closed case can no longer be advanced.
 */
#include "services/alerts.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "database/workflow.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// Built once at start-up from each record's column list; ALERT_LIST and CASE_LIST below are built
// from these, which works because they are defined after them in this file.
std::string const SELECT_ALERTS = fmt::format("SELECT {} FROM monitor_alert", db::select_list<MonitorAlert>());
std::string const SELECT_CASES = fmt::format("SELECT {} FROM alert_case", db::select_list<AlertCase>());

// Each text carries a {} for the id and goes through fmt::runtime, since it is not a compile-time
// format string.
constexpr std::string_view ALERT_NOT_FOUND = "告警 {} 不存在";
constexpr std::string_view CASE_NOT_FOUND = "案件 {} 不存在";

// Order is the workflow: advance_case moves to the next entry, and the last one is terminal.
constexpr auto CASE_STAGES =
    std::to_array<std::string_view>({"open", "evidence", "appeal_draft", "submitted", "resolved"});
// Not in CASE_STAGES, so advance_case fails on a closed case with the unknown-stage error.
constexpr std::string_view CASE_CLOSED = "closed";

// Maps a bool to the changed-row count require_changed expects, so false gives the failure it
// builds from the text and id.
Result<void> require(bool changed, std::string_view text_with_id, std::string_view id)
{
    return workflow::require_changed(changed ? 1 : 0, text_with_id, id);
}

// Turns an absent case into NotFound, so callers get either the case or an error.
Result<AlertCase> load_case(db::Connection& connection, std::string_view id)
{
    auto found = TRY(get_alert_case(connection, id));
    if (!found) return fail(AppError::not_found(fmt::format(fmt::runtime(CASE_NOT_FOUND), id)));
    return std::move(*found);
}

}  // namespace

store_filter::ListQuery const ALERT_LIST{SELECT_ALERTS, "detected_at DESC"};
store_filter::ListQuery const CASE_LIST{SELECT_CASES, "updated_at DESC"};

Result<void> insert_monitor_alert(db::Connection& connection, std::string_view id, MonitorAlertInput const& input)
{
    // Built on the first call only. The id takes ?1, so the input's columns are numbered from ?2.
    static std::string const sql =
        fmt::format("INSERT INTO monitor_alert (id, {}) VALUES (?1, {})", db::insert_columns<MonitorAlertInput>(),
                    db::placeholders(db::column_names<MonitorAlertInput>().size(), 2));
    MonitorAlertInput stored = input;
    // Defaulted on a copy, so the caller's input is left untouched.
    if (!stored.severity) stored.severity = "warning";
    auto params = db::record_params(stored, {id});
    TRY_VOID(db::execute(connection, sql, params));
    return {};
}

Result<std::string> create_monitor_alert(db::Connection& connection, MonitorAlertInput const& input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.title))
        return fail(AppError::invalid_input("store_id / title 不能为空"));
    auto id = new_uuid();
    TRY_VOID(insert_monitor_alert(connection, id, input));
    return id;
}

db::Rows<MonitorAlert> query_monitor_alerts(db::Connection& connection, store_filter::Filters const& filters)
{
    return store_filter::rows<MonitorAlert>(connection, ALERT_LIST, filters, read_monitor_alert_row);
}

Result<std::optional<MonitorAlert>> get_monitor_alert(db::Connection& connection, std::string_view id)
{
    return db::query_optional<MonitorAlert>(connection, fmt::format("{} WHERE id=?1", SELECT_ALERTS), {id},
                                            read_monitor_alert_row);
}

Result<bool> set_monitor_alert_status(db::Connection& connection, std::string_view id, std::string_view status)
{
    auto changed = TRY(db::execute(connection, "UPDATE monitor_alert SET status=?2 WHERE id=?1", {id, status}));
    // Zero rows changed means no alert has that id.
    return changed > 0;
}

Result<void> change_alert_status(db::Connection& connection, std::string_view id, std::string_view status)
{
    return require(TRY(set_monitor_alert_status(connection, id, status)), ALERT_NOT_FOUND, id);
}

db::Rows<AlertCase> query_alert_cases(db::Connection& connection, std::optional<std::string> store_id)
{
    // Only the store filter is set; the second filter stays empty.
    return store_filter::rows<AlertCase>(connection, CASE_LIST, {std::move(store_id), std::nullopt},
                                         read_alert_case_row);
}

Result<std::optional<AlertCase>> get_alert_case(db::Connection& connection, std::string_view id)
{
    return db::query_optional<AlertCase>(connection, fmt::format("{} WHERE id=?1", SELECT_CASES), {id},
                                         read_alert_case_row);
}

Result<bool> update_alert_case(db::Connection& connection, std::string_view id, std::string_view stage,
                               CaseNotes const& notes)
{
    // The stage is always overwritten, while COALESCE keeps stored text wherever a note is absent;
    // updated_at is stamped in local time.
    auto changed =
        TRY(db::execute(connection,
                        "UPDATE alert_case SET stage=?2, evidence=COALESCE(?3, evidence), "
                        "appeal_draft=COALESCE(?4, appeal_draft), resolution=COALESCE(?5, resolution), "
                        "updated_at=datetime('now','localtime') WHERE id=?1",
                        {id, stage, db::opt(notes.evidence), db::opt(notes.appeal_draft), db::opt(notes.resolution)}));
    return changed > 0;
}

Result<std::string> open_case_for_alert(db::Connection& connection, std::string_view alert_id,
                                        std::optional<std::string> const& assignee,
                                        std::optional<std::string> const& due_date)
{
    auto alert = TRY(get_monitor_alert(connection, alert_id));
    if (!alert) return fail(AppError::not_found(fmt::format(fmt::runtime(ALERT_NOT_FOUND), alert_id)));
    auto id = new_uuid();
    TRY_VOID(db::execute(
        connection, "INSERT INTO alert_case (id, alert_id, store_id, assignee, due_date) VALUES (?1, ?2, ?3, ?4, ?5)",
        {id, alert_id, alert->store_id, db::opt(assignee), db::opt(due_date)}));
    // Runs on every opened case, so an alert that was already resolved goes back to acknowledged.
    TRY_VOID(change_alert_status(connection, alert_id, "acknowledged"));
    return id;
}

Result<std::string> advance_case(db::Connection& connection, std::string_view id, CaseNotes const& notes)
{
    auto found = TRY(load_case(connection, id));
    // Example: "evidence" is found and the next stage is "appeal_draft"; "resolved" is last, so
    // stage + 1 is end and the call is refused at the next check.
    auto stage = std::find(CASE_STAGES.begin(), CASE_STAGES.end(), found.stage);
    if (stage == CASE_STAGES.end()) return fail(AppError::custom(fmt::format("未知案件阶段 {}", found.stage)));
    if (stage + 1 == CASE_STAGES.end()) return fail(AppError::invalid_input("案件已处于终态（resolved），不可再推进"));
    auto next = *(stage + 1);
    TRY_VOID(require(TRY(update_alert_case(connection, id, next, notes)), CASE_NOT_FOUND, id));
    // True only on the step from "submitted" to "resolved".
    if (next == CASE_STAGES.back()) TRY_VOID(change_alert_status(connection, found.alert_id, "resolved"));
    return std::string(next);
}

Result<void> close_case(db::Connection& connection, std::string_view id, std::optional<std::string> const& resolution)
{
    // Loads first so that a missing id fails with the case's not-found text before any update is
    // tried.
    TRY_VOID(load_case(connection, id));
    // Only the resolution is passed, so the stored evidence and appeal draft stay as they are.
    auto changed = TRY(update_alert_case(connection, id, CASE_CLOSED, {std::nullopt, std::nullopt, resolution}));
    return require(changed, CASE_NOT_FOUND, id);
}

Result<MonitorAlert> read_monitor_alert_row(db::Row const& row) { return db::read_record<MonitorAlert>(row); }

Result<AlertCase> read_alert_case_row(db::Row const& row) { return db::read_record<AlertCase>(row); }

}  // namespace orvanta
