#include "commands/mcp.hpp"

#include <fmt/core.h>

#include "ipc/json.hpp"
#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

namespace {

std::string compact_json_list(std::vector<std::string> const& items)
{
    return Json(items).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::vector<Capability> list_mcp_capabilities()
{
    auto table = mcp_capabilities();
    return {table.begin(), table.end()};
}

Result<std::vector<McpToken>> list_mcp_tokens(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    auto rows = TRY(db::query<McpTokenRow>(*connection,
                                           "SELECT id, name, capabilities, store_scope, revoked, created_at, "
                                           "last_used_at FROM mcp_token ORDER BY created_at DESC",
                                           {}, read_mcp_token_row));
    std::vector<McpToken> tokens;
    tokens.reserve(rows.size());
    for (auto& row : rows) tokens.push_back(to_mcp_token(std::move(row)));
    return tokens;
}

Result<IssuedToken> issue_mcp_token(AppState& state, std::string name, std::vector<std::string> capabilities,
                                    std::optional<std::vector<std::string>> store_scope)
{
    if (text::is_blank(name)) return fail(AppError::invalid_input("token 名称不能为空"));
    if (capabilities.empty()) return fail(AppError::invalid_input("至少授予一项能力"));
    for (auto const& capability : capabilities)
        if (!is_mcp_capability(capability)) return fail(AppError::invalid_input(fmt::format("未知能力: {}", capability)));

    auto token = new_mcp_token_text();
    auto id = new_uuid();
    auto trimmed = text::trim(name);
    std::optional<std::string> scope;
    if (store_scope) scope = compact_json_list(*store_scope);

    auto connection = TRY(lock_db(state.db));
    TRY_VOID(db::execute(*connection,
                         "INSERT INTO mcp_token (id, name, token_hash, capabilities, store_scope, ip_whitelist) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         {id, trimmed, mcp_token_hash(token), compact_json_list(capabilities), db::opt(scope), nullptr}));
    return IssuedToken{std::move(id), std::move(trimmed), std::move(token)};
}

Result<void> revoke_mcp_token(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    auto changed = TRY(db::execute(*connection, "UPDATE mcp_token SET revoked = 1 WHERE id = ?1 AND revoked = 0", {id}));
    if (changed == 0) return fail(AppError::not_found(fmt::format("token '{}' 不存在或已吊销", id)));
    return {};
}

Result<int64_t> mcp_audit_count(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return db::query_one<int64_t>(*connection, "SELECT COUNT(*) FROM audit_log WHERE source = ?1", {std::string_view{"mcp"}},
                                  db::read_integer0);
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
