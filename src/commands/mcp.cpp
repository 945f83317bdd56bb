/*
 * Checks the inputs of issuing and revoking MCP tokens before the service functions touch the
 * database. A blank name, an empty capability list or an unknown capability becomes an input
 * error, and a failed revoke becomes not found.
 */
#include "commands/mcp.hpp"

#include <fmt/core.h>

#include "util/text.hpp"

namespace orvanta::commands {

Result<IssuedToken> issue_mcp_token(db::Connection& connection, std::string name, std::vector<std::string> capabilities,
                                    std::optional<std::vector<std::string>> store_scope)
{
    if (text::is_blank(name)) return fail(AppError::invalid_input("token 名称不能为空"));
    if (capabilities.empty()) return fail(AppError::invalid_input("至少授予一项能力"));
    // Every capability must be known; the first unknown one names the error, and nothing is
    // inserted.
    for (auto const& capability : capabilities)
        if (!is_mcp_capability(capability))
            return fail(AppError::invalid_input(fmt::format("未知能力: {}", capability)));
    return insert_mcp_token(connection, text::trim(name), capabilities, store_scope);
}

Result<void> revoke_mcp_token(db::Connection& connection, std::string id)
{
    // A false answer from the service call, with no database error, is reported as not found.
    if (!TRY(orvanta::revoke_mcp_token(connection, id)))
        return fail(AppError::not_found(fmt::format("token '{}' 不存在或已吊销", id)));
    return {};
}

}  // namespace orvanta::commands
