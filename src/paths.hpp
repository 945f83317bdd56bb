#pragma once
// Where the application keeps its files.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace orvanta {

inline constexpr std::string_view APP_IDENTIFIER = "com.halvorn.orvanta";
// The application's database in the data directory.
inline constexpr char const* DB_FILE_NAME = "app.db";

// The per-user application data directory: "$XDG_DATA_HOME/com.halvorn.orvanta"
// when XDG_DATA_HOME is an absolute path, else under "~/.local/share". Creates nothing.
Result<std::filesystem::path> resolve_data_dir();

// The application's name on the session bus for the data directory
// `data_dir`: the identifier itself for the default folder (HOME's
// ".local/share"), else the identifier followed by an element derived from
// the folder, so that one instance runs per data folder and a start on
// another folder never hands over to the window of this one.
std::string instance_bus_name(std::filesystem::path const& data_dir);

// The same directory for command bodies; a failure is Io with the message
// "获取数据目录失败: {}" shown as it is.
Result<std::filesystem::path> app_data_dir();
// The same for the directory the shell resolved for a command (absent when it could not).
Result<std::filesystem::path> app_data_dir(std::optional<std::filesystem::path> const& resolved);

// The last component of a caller-supplied name, so that the file lands in
// our own folder: empty and "." segments are skipped; absent when nothing is
// left or the name ends in "..".
std::optional<std::string> last_path_component(std::string_view name);

// True when `name` holds a control character (C0, DEL or C1), NUL included:
// no file name of ours may, and the system would cut the name at a NUL.
bool has_control_character(std::string_view name);

// The longest file name, in bytes, that a user may choose for a backup or an
// export: file systems take names of at most 255 bytes, and a backup's name
// still gets up to "_10000" and ".ovbak" added.
inline constexpr size_t MAX_CHOSEN_NAME_BYTES = 200;

// InvalidInput "文件名过长，最多 200 字节" for a chosen file name longer than
// MAX_CHOSEN_NAME_BYTES, where the system would answer its own "File name too long".
Result<void> require_short_name(std::string_view file_name);

// What follows the last dot of a file name; absent without a dot, when the
// only dot leads the name (".ovbak") and for "..".
std::optional<std::string_view> file_extension(std::string_view file_name);

}  // namespace orvanta
