#pragma once
// The path plugin's commands: the application's folders and plain path
// arithmetic. Nothing here touches the file system except "resolve", which
// reads the current directory.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/json.hpp"
#include "shell/plugin_table.hpp"

namespace orvanta::shell {

struct PathDirectories {
    std::optional<std::filesystem::path> data_dir;
    std::filesystem::path log_dir;
    std::string identifier;
    // The folder of the running program; the MCP bridge lies beside it.
    std::filesystem::path executable_dir = {};
};

// The path plugin's commands, run in `PathDirectories`.
PluginTable<PathDirectories const> const& path_commands();

// Nothing when `command` is not one of the path plugin's; otherwise its
// answer or the rejection text.
std::optional<std::expected<ipc::Json, std::string>> run_path_command(PathDirectories const& directories,
                                                                      std::string_view command, ipc::Json const& args);

}  // namespace orvanta::shell
