/*
 * Command bodies that pack their loose optional arguments into the records the alert service
 * functions take, moving each string in.
 */
#include "commands/alerts.hpp"

namespace orvanta::commands {

db::Rows<MonitorAlert> list_alerts(db::Connection& connection, std::optional<std::string> store_id,
                                   std::optional<std::string> status)
{
    return query_monitor_alerts(connection, {std::move(store_id), std::move(status)});
}

Result<std::string> advance_alert_case(db::Connection& connection, std::string id, std::optional<std::string> evidence,
                                       std::optional<std::string> appeal_draft, std::optional<std::string> resolution)
{
    // The notes go in the order evidence, appeal draft, resolution, and each absent one stays an
    // empty optional.
    return advance_case(connection, id, {std::move(evidence), std::move(appeal_draft), std::move(resolution)});
}

}  // namespace orvanta::commands
