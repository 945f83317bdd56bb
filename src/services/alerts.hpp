#pragma once
// Monitor alerts of each store and the cases opened to handle them. A case
// moves open -> evidence -> appeal_draft -> submitted -> resolved, one step
// at a time, or is closed at any stage.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/store_filter.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct MonitorAlert {
    std::string id;
    std::string store_id;
    std::string alert_type;
    std::string severity;
    std::optional<std::string> asin;
    std::string title;
    std::optional<std::string> detail;
    std::string status;
    std::string detected_at;
};

struct MonitorAlertInput {
    std::string store_id;
    std::string alert_type;
    std::optional<std::string> severity;  // written as "warning" when absent
    std::optional<std::string> asin;
    std::string title;
    std::optional<std::string> detail;
};

struct AlertCase {
    std::string id;
    std::string alert_id;
    std::string store_id;
    std::string stage;
    std::optional<std::string> assignee;
    std::optional<std::string> due_date;
    std::optional<std::string> evidence;
    std::optional<std::string> appeal_draft;
    std::optional<std::string> resolution;
    std::string created_at;
    std::string updated_at;
};

// Texts a case's update keeps as stored while they are absent.
struct CaseNotes {
    std::optional<std::string> evidence;
    std::optional<std::string> appeal_draft;
    std::optional<std::string> resolution;
};

// Inserts a new alert in status "open" (no validation here).
Result<void> insert_monitor_alert(db::Connection& connection, std::string_view id, MonitorAlertInput const& input);
// The same under a new id, once the store id and title are not blank. Answers the id.
Result<std::string> create_monitor_alert(db::Connection& connection, MonitorAlertInput const& input);

// The read of the function below, before its filters.
extern store_filter::ListQuery const ALERT_LIST;
// Alerts filtered by store and status, newest detection first.
db::Rows<MonitorAlert> query_monitor_alerts(db::Connection& connection, store_filter::Filters const& filters);

Result<std::optional<MonitorAlert>> get_monitor_alert(db::Connection& connection, std::string_view id);

// Any status text; false when no alert has the id.
Result<bool> set_monitor_alert_status(db::Connection& connection, std::string_view id, std::string_view status);
// The same, with NotFound when no alert has the id.
Result<void> change_alert_status(db::Connection& connection, std::string_view id, std::string_view status);

// The read of the function below, before its filters.
extern store_filter::ListQuery const CASE_LIST;
// Cases, or those of one store, most recently changed first.
db::Rows<AlertCase> query_alert_cases(db::Connection& connection, std::optional<std::string> store_id);

Result<std::optional<AlertCase>> get_alert_case(db::Connection& connection, std::string_view id);

// Sets the stage and the given notes; false when no case has the id.
Result<bool> update_alert_case(db::Connection& connection, std::string_view id, std::string_view stage,
                               CaseNotes const& notes);

// Opens a further case for the alert and marks the alert "acknowledged". Answers the case id.
Result<std::string> open_case_for_alert(db::Connection& connection, std::string_view alert_id,
                                        std::optional<std::string> const& assignee,
                                        std::optional<std::string> const& due_date);

// Moves the case one stage on and answers the new stage; reaching
// "resolved" marks its alert "resolved" too.
Result<std::string> advance_case(db::Connection& connection, std::string_view id, CaseNotes const& notes);

// Closes the case at whatever stage it is in; the alert is left as it is.
Result<void> close_case(db::Connection& connection, std::string_view id, std::optional<std::string> const& resolution);

Result<MonitorAlert> read_monitor_alert_row(db::Row const& row);
Result<AlertCase> read_alert_case_row(db::Row const& row);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::MonitorAlert, orvanta::ipc::field("id", &orvanta::MonitorAlert::id),
               orvanta::ipc::field("storeId", &orvanta::MonitorAlert::store_id),
               orvanta::ipc::field("alertType", &orvanta::MonitorAlert::alert_type),
               orvanta::ipc::field("severity", &orvanta::MonitorAlert::severity),
               orvanta::ipc::field("asin", &orvanta::MonitorAlert::asin),
               orvanta::ipc::field("title", &orvanta::MonitorAlert::title),
               orvanta::ipc::field("detail", &orvanta::MonitorAlert::detail),
               orvanta::ipc::field("status", &orvanta::MonitorAlert::status),
               orvanta::ipc::field("detectedAt", &orvanta::MonitorAlert::detected_at));

ORVANTA_RECORD(orvanta::MonitorAlertInput, orvanta::ipc::field("storeId", &orvanta::MonitorAlertInput::store_id),
               orvanta::ipc::field("alertType", &orvanta::MonitorAlertInput::alert_type),
               orvanta::ipc::field("severity", &orvanta::MonitorAlertInput::severity),
               orvanta::ipc::field("asin", &orvanta::MonitorAlertInput::asin),
               orvanta::ipc::field("title", &orvanta::MonitorAlertInput::title),
               orvanta::ipc::field("detail", &orvanta::MonitorAlertInput::detail));

ORVANTA_RECORD(orvanta::AlertCase, orvanta::ipc::field("id", &orvanta::AlertCase::id),
               orvanta::ipc::field("alertId", &orvanta::AlertCase::alert_id),
               orvanta::ipc::field("storeId", &orvanta::AlertCase::store_id),
               orvanta::ipc::field("stage", &orvanta::AlertCase::stage),
               orvanta::ipc::field("assignee", &orvanta::AlertCase::assignee),
               orvanta::ipc::field("dueDate", &orvanta::AlertCase::due_date),
               orvanta::ipc::field("evidence", &orvanta::AlertCase::evidence),
               orvanta::ipc::field("appealDraft", &orvanta::AlertCase::appeal_draft),
               orvanta::ipc::field("resolution", &orvanta::AlertCase::resolution),
               orvanta::ipc::field("createdAt", &orvanta::AlertCase::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::AlertCase::updated_at));
