#include "shell/path_commands.hpp"

#include <cstdlib>
#include <vector>

#include <fmt/core.h>

#include "ipc/decode.hpp"
#include "paths.hpp"
#include "util/utf8.hpp"

namespace orvanta::shell {

namespace fs = std::filesystem;

namespace {

struct DirectoryArgs {
    std::string directory;
    std::optional<std::string> path;
};
struct PathArgs {
    std::string path;
};
struct BasenameArgs {
    std::string path;
    std::optional<std::string> ext;
};
struct PathsArgs {
    std::vector<std::string> paths;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::DirectoryArgs, orvanta::ipc::field("directory", &orvanta::shell::DirectoryArgs::directory),
               orvanta::ipc::field("path", &orvanta::shell::DirectoryArgs::path));
ORVANTA_RECORD(orvanta::shell::PathArgs, orvanta::ipc::field("path", &orvanta::shell::PathArgs::path));
ORVANTA_RECORD(orvanta::shell::BasenameArgs, orvanta::ipc::field("path", &orvanta::shell::BasenameArgs::path),
               orvanta::ipc::field("ext", &orvanta::shell::BasenameArgs::ext));
ORVANTA_RECORD(orvanta::shell::PathsArgs, orvanta::ipc::field("paths", &orvanta::shell::PathsArgs::paths));

namespace orvanta::shell {

namespace {

using Answer = std::expected<ipc::Json, std::string>;

std::optional<fs::path> env_dir(char const* name, char const* fallback_under_home)
{
    if (char const* value = std::getenv(name); value && *value == '/') return fs::path(value);
    char const* home = std::getenv("HOME");
    if (!home || *home != '/') return std::nullopt;
    return fs::path(home) / fallback_under_home;
}

std::optional<fs::path> directory_of(PathDirectories const& directories, std::string_view name)
{
    if (name == "appData" || name == "appLocalData") return directories.data_dir;
    if (name == "appLog") return directories.log_dir.empty() ? std::nullopt : std::optional(directories.log_dir);
    if (name == "executable")
        return directories.executable_dir.empty() ? std::nullopt : std::optional(directories.executable_dir);
    if (name == "appConfig") {
        auto config = env_dir("XDG_CONFIG_HOME", ".config");
        return config ? std::optional(*config / directories.identifier) : std::nullopt;
    }
    if (name == "appCache") {
        auto cache = env_dir("XDG_CACHE_HOME", ".cache");
        return cache ? std::optional(*cache / directories.identifier) : std::nullopt;
    }
    if (name == "home") {
        char const* home = std::getenv("HOME");
        return home && *home == '/' ? std::optional(fs::path(home)) : std::nullopt;
    }
    if (name == "data" || name == "localData") return env_dir("XDG_DATA_HOME", ".local/share");
    if (name == "config") return env_dir("XDG_CONFIG_HOME", ".config");
    if (name == "cache") return env_dir("XDG_CACHE_HOME", ".cache");
    if (name == "temp") return fs::temp_directory_path();
    return std::nullopt;
}

template <typename T>
std::expected<T, std::string> args_of(ipc::Json const& args, std::string_view command)
{
    auto decoded = ipc::decode<T>(args);
    if (!decoded) return std::unexpected(fmt::format("invalid args for command `plugin:path|{}`: {}", command, decoded.error()));
    return std::move(*decoded);
}

#define PATH_ARGS(Type, var)                              \
    auto var = args_of<Type>(args, command);              \
    if (!var) return Answer(std::unexpected(var.error()))

std::string text(fs::path const& path) { return text::path_text(path); }

}  // namespace

std::optional<Answer> run_path_command(PathDirectories const& directories, std::string_view command, ipc::Json const& args)
{
    if (command == "resolve_directory") {
        PATH_ARGS(DirectoryArgs, a);
        auto dir = directory_of(directories, a->directory);
        if (!dir) return Answer(std::unexpected(fmt::format("unknown path: the directory `{}` is not available", a->directory)));
        return Answer(text(a->path ? *dir / *a->path : *dir));
    }
    if (command == "basename") {
        PATH_ARGS(BasenameArgs, a);
        std::string name = text(fs::path(a->path).filename());
        if (name.empty()) return Answer(std::unexpected(std::string("Couldn't get the basename")));
        if (a->ext && !a->ext->empty() && name.ends_with(*a->ext) && name.size() > a->ext->size())
            name.resize(name.size() - a->ext->size());
        return Answer(name);
    }
    if (command == "dirname") {
        PATH_ARGS(PathArgs, a);
        auto parent = fs::path(a->path).parent_path();
        if (parent.empty()) return Answer(std::unexpected(std::string("Couldn't get the parent directory")));
        return Answer(text(parent));
    }
    if (command == "extname") {
        PATH_ARGS(PathArgs, a);
        auto extension = fs::path(a->path).extension();
        if (extension.empty()) return Answer(std::unexpected(std::string("Couldn't get the extension of the file")));
        return Answer(text(extension).substr(1));
    }
    if (command == "is_absolute") {
        PATH_ARGS(PathArgs, a);
        return Answer(fs::path(a->path).is_absolute());
    }
    if (command == "normalize") {
        PATH_ARGS(PathArgs, a);
        if (a->path.empty()) return Answer(".");
        return Answer(text(fs::path(a->path).lexically_normal()));
    }
    if (command == "join" || command == "resolve") {
        PATH_ARGS(PathsArgs, a);
        fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
        for (auto const& part : a->paths) joined /= part;
        if (joined.empty()) return Answer(".");
        return Answer(text(joined.lexically_normal()));
    }
    return std::nullopt;
}

#undef PATH_ARGS

}  // namespace orvanta::shell
