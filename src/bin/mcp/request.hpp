#pragma once
// What the bridge sends on for each line an MCP client writes.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::mcp {

// Deepest nesting of arrays and objects the bridge still reads as JSON.
constexpr std::size_t MAX_NESTING = 128;

// What is sent to the endpoint for one client line: when the whole line is
// one JSON object, that object with its member "token" set to `token`,
// written compactly with its members in byte order of their names; any other
// line (not JSON, not an object, nested too deeply) exactly as read.
std::string outgoing_text(std::string const& line, std::string_view token);

}  // namespace orvanta::mcp
