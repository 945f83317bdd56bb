/*
 * Works out where the application keeps its data and checks file names that users choose.
 * absolute_env_path and home_dir supply both resolve_data_dir and instance_bus_name. comparable
 * normalises a folder so that one folder written in different ways yields one bus name. The
 * app_data_dir overloads only wrap a failure in the user-facing message. The name helpers share no
 * state with the directory functions or with each other.
 */
#include "paths.hpp"

#include <cstdlib>
#include <optional>

#include <fmt/core.h>

#include "crypto.hpp"
#include "util/codec.hpp"
#include "util/user_account.hpp"

namespace orvanta {

namespace {

constexpr char const* DATA_DIR_UNRESOLVED = "unknown path: neither XDG_DATA_HOME nor a home directory is available";

std::optional<std::filesystem::path> absolute_env_path(char const* name)
{
    char const* value = std::getenv(name);
    // An unset variable and an empty one are both treated as absent.
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    // A relative value is ignored, so the data directory never depends on the working directory.
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> home_dir()
{
    if (auto home = absolute_env_path("HOME")) return home;
    auto account = current_user_account();
    // The account's home falls back only when it is an absolute path; otherwise no home is known.
    if (!account || !account->home.starts_with('/')) return std::nullopt;
    return std::filesystem::path(account->home);
}

// How many hex digits of the folder's digest name it on the bus (64 bits).
constexpr size_t BUS_FOLDER_DIGITS = 16;

// The folder as the system reaches it: links of its existing part resolved,
// "." and ".." and a trailing separator gone.
std::filesystem::path comparable(std::filesystem::path const& path)
{
    std::error_code error;
    // weakly_canonical resolves the links of whatever part already exists; if it fails, lexical
    // normalisation still drops "." and "..".
    auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = path.lexically_normal();
    // A trailing separator leaves an empty filename, as in "/a/b/"; taking the parent gives
    // "/a/b". The root "/" is kept as it is.
    if (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path())
        resolved = resolved.parent_path();
    return resolved;
}

}  // namespace

std::string instance_bus_name(std::filesystem::path const& data_dir)
{
    auto folder = comparable(data_dir);
    // The default folder keeps the bare identifier whether it is reached through HOME or through
    // XDG_DATA_HOME pointing at the same place.
    if (auto home = home_dir(); home && folder == comparable(*home / ".local" / "share" / APP_IDENTIFIER))
        return std::string(APP_IDENTIFIER);
    // A bus name element is letters, digits and '_' and must not start with a digit.
    auto digest = hex_encode_32(sha256(folder.native()));
    // The "data_" prefix makes the element start with a letter, since hex digits may begin with a
    // digit; 16 of the 64 digest digits are kept.
    return fmt::format("{}.data_{}", APP_IDENTIFIER, digest.substr(0, BUS_FOLDER_DIGITS));
}

Result<std::filesystem::path> resolve_data_dir()
{
    // XDG_DATA_HOME wins over HOME whenever it is absolute.
    if (auto data_home = absolute_env_path("XDG_DATA_HOME")) return *data_home / APP_IDENTIFIER;
    if (auto home = home_dir()) return *home / ".local" / "share" / APP_IDENTIFIER;
    return fail(AppError::io(DATA_DIR_UNRESOLVED));
}

Result<std::filesystem::path> app_data_dir()
{
    auto dir = resolve_data_dir();
    if (!dir)
        return fail(AppError::with_message(ErrorKind::Io, fmt::format("获取数据目录失败: {}", dir.error().text())));
    return *dir;
}

Result<std::filesystem::path> app_data_dir(std::optional<std::filesystem::path> const& resolved)
{
    if (!resolved)
        return fail(AppError::with_message(ErrorKind::Io, fmt::format("获取数据目录失败: {}", DATA_DIR_UNRESOLVED)));
    return *resolved;
}

std::optional<std::string> last_path_component(std::string_view name)
{
    std::string_view last;
    size_t start = 0;
    // "<=" lets the text after the last '/' be examined too. "a/b/" yields "a", "b" and "", so the
    // result is "b". "a/.." ends on "..", so the result is absent.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        auto segment = name.substr(start, end - start);
        if (!segment.empty() && segment != ".") last = segment;
        start = end + 1;
    }
    if (last.empty() || last == "..") return std::nullopt;
    return std::string(last);
}

bool has_control_character(std::string_view name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        auto const byte = static_cast<unsigned char>(name[i]);
        // This catches C0 controls, NUL among them, and DEL; C1 controls need the two-byte check
        // below.
        if (byte < 0x20 || byte == 0x7F) return true;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

Result<void> require_short_name(std::string_view file_name)
{
    // The limit counts bytes, not characters, so multi-byte names reach it sooner.
    if (file_name.size() <= MAX_CHOSEN_NAME_BYTES) return {};
    return fail(AppError::invalid_input(fmt::format("文件名过长，最多 {} 字节", MAX_CHOSEN_NAME_BYTES)));
}

std::optional<std::string_view> file_extension(std::string_view file_name)
{
    if (file_name == "..") return std::nullopt;
    size_t dot = file_name.rfind('.');
    // A dot at index 0 marks a hidden-style name with no extension. "a.tar.gz" gives "gz"; "name."
    // gives an empty but present extension.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return file_name.substr(dot + 1);
}

}  // namespace orvanta
