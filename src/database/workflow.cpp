/*
 * Advances status workflows. status_of reads a row's status, or fails with NotFound. transition
 * checks that status against the required one, then writes with an UPDATE guarded by both id and
 * status. require_changed turns a write that changed no rows into NotFound. The flow's texts are
 * passed as runtime format strings, so their placeholder counts are checked only when they are
 * formatted.
 */
#include "database/workflow.hpp"

#include <fmt/args.h>
#include <fmt/core.h>

namespace orvanta::workflow {

Result<std::string> status_of(db::Connection& connection, Workflow const& flow, std::string_view id)
{
    auto status = TRY(db::query_optional<std::string>(
        connection, fmt::format("SELECT status FROM {} WHERE id = ?1", flow.table), {id}, db::read_text0));
    if (!status) return fail(AppError::not_found(fmt::format(fmt::runtime(flow.not_found), id)));
    return std::move(*status);
}

Result<void> transition(db::Connection& connection, Workflow const& flow, std::string_view id,
                        std::string_view required, std::string_view assignments, std::vector<db::Param> params)
{
    auto current = TRY(status_of(connection, flow, id));
    if (current != required)
        return fail(AppError::invalid_input(fmt::format(fmt::runtime(flow.wrong_status), current, required)));
    // Putting id and required first binds them to ?1 and ?2 and moves the caller's params to ?3
    // on. For example, params {x} binds x as ?3.
    params.insert(params.begin(), {db::Param{id}, db::Param{required}});
    // The status condition catches a change made between the read above and this write. The UPDATE
    // then changes 0 rows, and require_changed reports NotFound.
    auto changed = TRY(db::execute(
        connection, fmt::format("UPDATE {} SET {} WHERE id = ?1 AND status = ?2", flow.table, assignments), params));
    return require_changed(changed, flow.not_found, id);
}

Result<void> require_changed(int changed, std::string_view text_with_id, std::string_view id)
{
    if (changed == 0) return fail(AppError::not_found(fmt::format(fmt::runtime(text_with_id), id)));
    return {};
}

}  // namespace orvanta::workflow
