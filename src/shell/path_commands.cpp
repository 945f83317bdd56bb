/*
 * Carries out the path plugin. Argument records are declared for JSON decoding, named folders are
 * found from `PathDirectories`, HOME and the XDG variables, and the rest is lexical
 * `std::filesystem` arithmetic. The commands sit in one static table, and `run_path_command` runs
 * a command through it and captures the reply the row sends before returning.
 */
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

// Each record lists the JSON key read into each member; the optional members stand for arguments
// the page may leave out.
ORVANTA_RECORD(orvanta::shell::DirectoryArgs,
               orvanta::ipc::field("directory", &orvanta::shell::DirectoryArgs::directory),
               orvanta::ipc::field("path", &orvanta::shell::DirectoryArgs::path));
ORVANTA_RECORD(orvanta::shell::PathArgs, orvanta::ipc::field("path", &orvanta::shell::PathArgs::path));
ORVANTA_RECORD(orvanta::shell::BasenameArgs, orvanta::ipc::field("path", &orvanta::shell::BasenameArgs::path),
               orvanta::ipc::field("ext", &orvanta::shell::BasenameArgs::ext));
ORVANTA_RECORD(orvanta::shell::PathsArgs, orvanta::ipc::field("paths", &orvanta::shell::PathsArgs::paths));

namespace orvanta::shell {

namespace {

using Answer = std::expected<ipc::Json, std::string>;

// A variable counts only when it holds an absolute path. Otherwise the result is HOME joined with
// the fallback, and nothing when HOME is unset or relative; with XDG_CONFIG_HOME unset and
// HOME=/home/u, the result is /home/u/.config.
std::optional<fs::path> env_dir(char const* name, char const* fallback_under_home)
{
    if (char const* value = std::getenv(name); value && *value == '/') return fs::path(value);
    char const* home = std::getenv("HOME");
    if (!home || *home != '/') return std::nullopt;
    return fs::path(home) / fallback_under_home;
}

// An empty log or executable folder counts as unavailable. appConfig and appCache append the
// identifier to the XDG folder. Any unknown name gives nothing, which `resolve_directory` turns
// into its error.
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

std::string text(fs::path const& path) { return text::path_text(path); }

Answer failure(std::string text) { return std::unexpected(std::move(text)); }

Answer resolve_directory(PathDirectories const& directories, DirectoryArgs a)
{
    auto dir = directory_of(directories, a.directory);
    if (!dir) return failure(fmt::format("unknown path: the directory `{}` is not available", a.directory));
    // An absolute `path` replaces the folder, because `operator/` drops the left side for an
    // absolute right side.
    return text(a.path ? *dir / *a.path : *dir);
}

Answer basename(BasenameArgs a)
{
    std::string name = text(fs::path(a.path).filename());
    if (name.empty()) return failure("Couldn't get the basename");
    // The suffix is cut only when it is non-empty, ends the name and is shorter than it: ("a.txt",
    // ".txt") gives "a", but ("txt", "txt") stays "txt". A name with no file part, such as "/a/",
    // is an error.
    if (a.ext && !a.ext->empty() && name.ends_with(*a.ext) && name.size() > a.ext->size())
        name.resize(name.size() - a.ext->size());
    return name;
}

Answer dirname(PathArgs a)
{
    auto parent = fs::path(a.path).parent_path();
    if (parent.empty()) return failure("Couldn't get the parent directory");
    return text(parent);
}

Answer extname(PathArgs a)
{
    auto extension = fs::path(a.path).extension();
    if (extension.empty()) return failure("Couldn't get the extension of the file");
    // `extension()` keeps the dot, so "a.tar.gz" gives "gz". A dot file such as ".bashrc" has no
    // extension and is an error.
    return text(extension).substr(1);
}

bool is_absolute(PathArgs a) { return fs::path(a.path).is_absolute(); }

std::string normalize(PathArgs a)
{
    // Otherwise the lexical form is returned, so "a/./b/../c" gives "a/c".
    if (a.path.empty()) return ".";
    return text(fs::path(a.path).lexically_normal());
}

std::string join_from(fs::path joined, std::vector<std::string> const& parts)
{
    // Each part is appended with `/=`, so an absolute part discards everything before it. With no
    // parts and an empty start, the result is ".".
    for (auto const& part : parts) joined /= part;
    if (joined.empty()) return ".";
    return text(joined.lexically_normal());
}

std::string join(PathsArgs a) { return join_from(fs::path(), a.paths); }
std::string resolve(PathsArgs a) { return join_from(fs::current_path(), a.paths); }

template <typename F>
PluginRow<PathDirectories const> path_row(std::string_view name, F body)
{
    return plugin_row<PathDirectories const>(name, std::move(body));
}

}  // namespace

PluginTable<PathDirectories const> const& path_commands()
{
    // Built on the first call and shared afterwards.
    static PluginTable<PathDirectories const> const table("path", {
                                                                      path_row("resolve_directory", resolve_directory),
                                                                      path_row("basename", basename),
                                                                      path_row("dirname", dirname),
                                                                      path_row("extname", extname),
                                                                      path_row("is_absolute", is_absolute),
                                                                      path_row("normalize", normalize),
                                                                      path_row("join", join),
                                                                      path_row("resolve", resolve),
                                                                  });
    return table;
}

std::optional<Answer> run_path_command(PathDirectories const& directories, std::string_view command,
                                       ipc::Json const& args)
{
    // Every path command answers at once.
    std::optional<Answer> answer;
    // An unknown command leaves `answer` empty, so the result is nothing. For a known command, the
    // row replies before `run` returns.
    path_commands().run(directories, command, args, [&answer](commands::Answer reply) {
        // A rejection carries its text as a JSON string, which is read back into the error.
        if (reply.ok) answer = Answer(std::in_place, reply.json());
        else answer = failure(reply.json().get<std::string>());
    });
    return answer;
}

}  // namespace orvanta::shell
