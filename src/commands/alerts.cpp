#include "commands/alerts.hpp"

#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::string> create_alert(AppState& state, MonitorAlertInput input)
{
    if (text::is_blank(input.store_id) || text::is_blank(input.title))
        return fail(AppError::invalid_input("store_id / title 不能为空"));
    auto id = new_uuid();
    auto connection = TRY(lock_db(state.db));
    TRY_VOID(insert_monitor_alert(*connection, id, input));
    return id;
}

db::Rows<MonitorAlert> list_alerts(db::Connection& connection, std::optional<std::string> store_id,
                                   std::optional<std::string> status)
{
    return query_monitor_alerts(connection, {std::move(store_id), std::move(status)});
}

Result<void> set_alert_status(AppState& state, std::string id, std::string status)
{
    auto connection = TRY(lock_db(state.db));
    return change_alert_status(*connection, id, status);
}

Result<std::string> open_alert_case(AppState& state, std::string alert_id, std::optional<std::string> assignee,
                                    std::optional<std::string> due_date)
{
    auto connection = TRY(lock_db(state.db));
    return open_case_for_alert(*connection, alert_id, assignee, due_date);
}

db::Rows<AlertCase> list_alert_cases(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_alert_cases(connection, std::move(store_id));
}

Result<std::string> advance_alert_case(AppState& state, std::string id, std::optional<std::string> evidence,
                                       std::optional<std::string> appeal_draft, std::optional<std::string> resolution)
{
    auto connection = TRY(lock_db(state.db));
    return advance_case(*connection, id, {std::move(evidence), std::move(appeal_draft), std::move(resolution)});
}

Result<void> close_alert_case(AppState& state, std::string id, std::optional<std::string> resolution)
{
    auto connection = TRY(lock_db(state.db));
    return close_case(*connection, id, resolution);
}

std::vector<Command> alert_commands()
{
    return {
        command<&create_alert>("create_alert", {"input"}),
        command<&list_alerts>("list_alerts", {"storeId", "status"}),
        command<&set_alert_status>("set_alert_status", {"id", "status"}),
        command<&open_alert_case>("open_alert_case", {"alertId", "assignee", "dueDate"}),
        command<&list_alert_cases>("list_alert_cases", {"storeId"}),
        command<&advance_alert_case>("advance_alert_case", {"id", "evidence", "appealDraft", "resolution"}),
        command<&close_alert_case>("close_alert_case", {"id", "resolution"}),
    };
}

}  // namespace orvanta::commands
