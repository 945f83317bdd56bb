#include "commands/mcp.hpp"

#include <fmt/core.h>

#include "util/text.hpp"

namespace orvanta::commands {

std::vector<Capability> list_mcp_capabilities()
{
    auto table = mcp_capabilities();
    return {table.begin(), table.end()};
}

Result<std::vector<McpToken>> list_mcp_tokens(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return orvanta::list_mcp_tokens(*connection);
}

Result<IssuedToken> issue_mcp_token(AppState& state, std::string name, std::vector<std::string> capabilities,
                                    std::optional<std::vector<std::string>> store_scope)
{
    if (text::is_blank(name)) return fail(AppError::invalid_input("token 名称不能为空"));
    if (capabilities.empty()) return fail(AppError::invalid_input("至少授予一项能力"));
    for (auto const& capability : capabilities)
        if (!is_mcp_capability(capability))
            return fail(AppError::invalid_input(fmt::format("未知能力: {}", capability)));

    auto connection = TRY(lock_db(state.db));
    return insert_mcp_token(*connection, text::trim(name), capabilities, store_scope);
}

Result<void> revoke_mcp_token(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    if (!TRY(orvanta::revoke_mcp_token(*connection, id)))
        return fail(AppError::not_found(fmt::format("token '{}' 不存在或已吊销", id)));
    return {};
}

Result<int64_t> mcp_audit_count(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return count_mcp_audit_entries(*connection);
}

std::vector<Command> mcp_commands()
{
    return {
        command<&list_mcp_capabilities>("list_mcp_capabilities"),
        command<&list_mcp_tokens>("list_mcp_tokens"),
        command<&issue_mcp_token>("issue_mcp_token", {"name", "capabilities", "storeScope"}),
        command<&revoke_mcp_token>("revoke_mcp_token", {"id"}),
        command<&mcp_audit_count>("mcp_audit_count"),
    };
}

}  // namespace orvanta::commands
