#pragma once
// MCP capability and token commands of the MCP page.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/mcp_tokens.hpp"

namespace orvanta::commands {

std::vector<Capability> list_mcp_capabilities();
Result<std::vector<McpToken>> list_mcp_tokens(AppState& state);
Result<IssuedToken> issue_mcp_token(AppState& state, std::string name, std::vector<std::string> capabilities,
                                    std::optional<std::vector<std::string>> store_scope);
Result<void> revoke_mcp_token(AppState& state, std::string id);
Result<int64_t> mcp_audit_count(AppState& state);

std::vector<Command> mcp_commands();

}  // namespace orvanta::commands
