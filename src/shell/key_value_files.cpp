/*
 * Keeps named stores of JSON objects in memory and reads and writes them as files under the data
 * directory. load checks a store name, turns it into a path, merges the file's contents over the
 * caller's defaults and returns a numeric resource id. The key operations act only on the
 * in-memory object for that id, and nothing reaches disk until save. Reading and saving both reach
 * the file's folder through open_place, one component at a time without following links. save
 * writes a temporary file beside the target and renames it over the target.
 */
#include "shell/key_value_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "error.hpp"
#include "ipc/json.hpp"
#include "util/descriptor.hpp"
#include "util/file_io.hpp"
#include "util/json_nesting.hpp"
#include "util/random.hpp"

namespace orvanta::shell {

namespace fs = std::filesystem;

namespace {

// Names the program keeps for itself at the top of the data directory: the
// database and its companions, the restore staging file, the install key
// and every other hidden file, and the folders of backups, exports and logs.
bool is_reserved(std::string_view first)
{
    // Only the first component is checked, so `logs/x` is refused while `notes/logs` is allowed;
    // prefix matching also refuses names such as `app.db-wal`.
    if (first.starts_with('.')) return true;
    if (first.starts_with("app.db") || first.starts_with("restore-staging")) return true;
    return first == "backups" || first == "exports" || first == "logs";
}

}  // namespace

std::expected<fs::path, std::string> key_value_file_path(fs::path const& base, std::string_view name)
{
    auto refuse = [&](std::string_view why) {
        return std::unexpected(fmt::format("store name `{}` refused: {}", name, why));
    };
    if (name.empty()) return refuse("it is empty");
    // A NUL would cut the name short once it is passed on as a C string.
    if (name.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
    fs::path relative(name);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return refuse("it must be a path relative to the data directory");
    for (auto const& part : relative) {
        auto const& text = part.native();
        // Every component is checked, so `a/../b` is refused even though it would stay inside. An
        // empty part comes from a trailing slash, as in `notes/`.
        if (text.empty() || text == "." || text == "..") return refuse("it must not name `.` or `..`");
    }
    // relative.begin() is valid here because an empty name was refused above.
    if (is_reserved(relative.begin()->native())) return refuse("it names one of the program's own files");
    return base / relative;
}

namespace {

enum class MissingFolders { Stop, Create };

struct Place {
    Descriptor folder;  // the folder that holds the file
    std::string leaf;   // the file's name in it
};

// An lstat relative to an open folder. It is used after an O_NOFOLLOW open fails, to tell a link
// apart from other errors.
bool is_link_at(int folder, char const* name)
{
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

std::string link_refusal(fs::path const& file)
{
    return fmt::format("store file {} refused: its path passes through a symbolic link", file.string());
}

// Walks from the data directory to the folder of `file` one component at a
// time, never following a link, so neither a link planted inside the data
// directory nor one swapped in between two steps can lead outside it. The
// data directory itself may be a link of the user's. Nothing when a folder is
// missing and `missing` is Stop.
std::expected<std::optional<Place>, std::string> open_place(fs::path const& base, fs::path const& file,
                                                            MissingFolders missing)
{
    auto relative = file.lexically_relative(base);
    std::vector<std::string> parts;
    for (auto const& part : relative) parts.push_back(part.native());
    // An empty result means no relative path from base to file could be formed.
    if (parts.empty()) return std::unexpected(fmt::format("cannot read store file {}", file.string()));

    Descriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only the data directory itself is created with create_directories; folders below it are made
    // one at a time with mkdirat.
    if (folder.get() < 0 && errno == ENOENT && missing == MissingFolders::Create) {
        std::error_code error;
        fs::create_directories(base, error);
        folder = Descriptor(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (folder.get() < 0) {
        // When reading, a missing data directory means an empty store rather than an error.
        if (errno == ENOENT && missing == MissingFolders::Stop) return std::optional<Place>();
        return std::unexpected(
            fmt::format("cannot open the data directory {}: {}", base.string(), std::strerror(errno)));
    }
    // All parts but the last are folders; the last is the file's name, returned unopened in Place.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto const* name = parts[i].c_str();
        Descriptor next(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 && errno == ENOENT && missing == MissingFolders::Create) {
            // EEXIST is tolerated so that a folder made between the failed open and mkdirat is
            // simply opened. If a link appeared instead, the O_NOFOLLOW open below fails.
            if (::mkdirat(folder.get(), name, 0700) != 0 && errno != EEXIST)
                return std::unexpected(
                    fmt::format("cannot create the folder of {}: {}", file.string(), std::strerror(errno)));
            next = Descriptor(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (next.get() < 0) {
            // errno is saved first because is_link_at makes another system call that may overwrite
            // it.
            int err = errno;
            // A link at this step fails the O_NOFOLLOW open, and this check reports that failure
            // as a link refusal instead of a generic error.
            if (is_link_at(folder.get(), name)) return std::unexpected(link_refusal(file));
            if (err == ENOENT && missing == MissingFolders::Stop) return std::optional<Place>();
            return std::unexpected(fmt::format("cannot open the folder of {}: {}", file.string(), std::strerror(err)));
        }
        // Each step opens relative to the previous folder's descriptor, never by full path.
        folder = std::move(next);
    }
    return std::optional<Place>(Place{std::move(folder), parts.back()});
}

std::expected<ipc::Json, std::string> read_store_file(fs::path const& base, fs::path const& file)
{
    auto place = open_place(base, file, MissingFolders::Stop);
    if (!place) return std::unexpected(place.error());
    // A missing folder or file reads as an empty object, so a new store starts from its defaults
    // alone.
    if (!*place) return ipc::Json::object();
    auto& [folder, leaf] = **place;
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    Descriptor fd(::openat(folder.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ipc::Json::object();
        if (is_link_at(folder.get(), leaf.c_str())) return std::unexpected(link_refusal(file));
        return std::unexpected(fmt::format("cannot read store file {}", file.string()));
    }
    struct stat info {};
    // fstat checks the object that was actually opened, so a directory, FIFO or device in the
    // file's place is refused.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::unexpected(fmt::format("cannot read store file {}", file.string()));
    auto text = read_to_end(fd.get());
    if (!text) return std::unexpected(fmt::format("cannot read store file {}", file.string()));
    // Depth is checked on the raw text, so deeply nested input is refused before the parser sees
    // it.
    if (json_nests_deeper_than(*text, ipc::MAX_JSON_DEPTH))
        return std::unexpected(fmt::format("store file {} does not hold a JSON object", file.string()));
    // Parsing without exceptions: invalid JSON yields a discarded value, and valid JSON that is
    // not an object is refused in the same way.
    auto parsed = ipc::Json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::unexpected(fmt::format("store file {} does not hold a JSON object", file.string()));
    return parsed;
}

}  // namespace

std::expected<int64_t, std::string> KeyValueFiles::load(std::string_view name, ipc::Json defaults)
{
    // A name that is already loaded returns its existing id, and the defaults passed in this call
    // are not applied.
    if (auto existing = find(name)) return *existing;
    auto file = key_value_file_path(m_base, name);
    if (!file) return std::unexpected(file.error());
    // Defaults that are not an object become an empty object, so merging and reset always work on
    // objects.
    if (!defaults.is_object()) defaults = ipc::Json::object();
    auto data = read_store_file(m_base, *file);
    if (!data) return std::unexpected(data.error());
    ipc::Json merged = defaults;
    // File values override defaults key by key at the top level only: defaults {a:1,b:2} and file
    // {b:3} give {a:1,b:3}.
    for (auto const& [key, value] : data->items()) merged[key] = value;
    // Ids are taken from m_next_rid and only increase, so the code here never hands out the same
    // id twice.
    int64_t rid = m_next_rid++;
    m_stores.emplace(rid, Store{std::string(name), std::move(*file), std::move(merged), std::move(defaults)});
    return rid;
}

std::optional<int64_t> KeyValueFiles::find(std::string_view name) const
{
    for (auto const& [rid, store] : m_stores)
        if (store.name == name) return rid;
    return std::nullopt;
}

std::expected<KeyValueFiles::Store*, std::string> KeyValueFiles::open_store(int64_t rid)
{
    auto it = m_stores.find(rid);
    if (it == m_stores.end()) return std::unexpected(fmt::format("store resource {} is not open", rid));
    return &it->second;
}

std::expected<KeyValueFiles::Store const*, std::string> KeyValueFiles::open_store(int64_t rid) const
{
    auto it = m_stores.find(rid);
    if (it == m_stores.end()) return std::unexpected(fmt::format("store resource {} is not open", rid));
    return &it->second;
}

std::expected<ipc::Json, std::string> KeyValueFiles::get(int64_t rid, std::string const& key) const
{
    auto* store = TRY(open_store(rid));
    auto it = store->data.find(key);
    // A missing key reads as JSON null, the same as a key stored with null; has tells the two
    // cases apart.
    return it == store->data.end() ? ipc::Json(nullptr) : *it;
}

std::expected<void, std::string> KeyValueFiles::set(int64_t rid, std::string const& key, ipc::Json value)
{
    auto* store = TRY(open_store(rid));
    store->data[key] = std::move(value);
    return {};
}

std::expected<bool, std::string> KeyValueFiles::has(int64_t rid, std::string const& key) const
{
    auto* store = TRY(open_store(rid));
    return store->data.contains(key);
}

std::expected<bool, std::string> KeyValueFiles::remove(int64_t rid, std::string const& key)
{
    auto* store = TRY(open_store(rid));
    return store->data.erase(key) > 0;
}

std::expected<void, std::string> KeyValueFiles::clear(int64_t rid)
{
    auto* store = TRY(open_store(rid));
    // clear leaves an empty object, while reset below restores the defaults recorded at load.
    store->data = ipc::Json::object();
    return {};
}

std::expected<void, std::string> KeyValueFiles::reset(int64_t rid)
{
    auto* store = TRY(open_store(rid));
    store->data = store->defaults;
    return {};
}

std::expected<ipc::Json, std::string> KeyValueFiles::keys(int64_t rid) const
{
    auto* store = TRY(open_store(rid));
    ipc::Json result = ipc::Json::array();
    for (auto const& [key, value] : store->data.items()) result.push_back(key);
    return result;
}

std::expected<ipc::Json, std::string> KeyValueFiles::values(int64_t rid) const
{
    auto* store = TRY(open_store(rid));
    ipc::Json result = ipc::Json::array();
    for (auto const& [key, value] : store->data.items()) result.push_back(value);
    return result;
}

std::expected<ipc::Json, std::string> KeyValueFiles::entries(int64_t rid) const
{
    auto* store = TRY(open_store(rid));
    ipc::Json result = ipc::Json::array();
    for (auto const& [key, value] : store->data.items()) result.push_back(ipc::Json::array({key, value}));
    return result;
}

std::expected<size_t, std::string> KeyValueFiles::length(int64_t rid) const
{
    auto* store = TRY(open_store(rid));
    return store->data.size();
}

std::expected<void, std::string> KeyValueFiles::reload(int64_t rid)
{
    auto* store = TRY(open_store(rid));
    auto data = read_store_file(m_base, store->file);
    if (!data) return std::unexpected(data.error());
    // The file's contents replace the data outright, without merging the defaults back in as load
    // does. A missing file leaves an empty object.
    store->data = std::move(*data);
    return {};
}

std::expected<void, std::string> KeyValueFiles::save(int64_t rid) const
{
    auto* store = TRY(open_store(rid));
    auto place = open_place(m_base, store->file, MissingFolders::Create);
    if (!place) return std::unexpected(place.error());
    if (!*place) return std::unexpected(fmt::format("cannot create the folder of {}", store->file.string()));
    auto& [folder, leaf] = **place;
    struct stat info {};
    // Only a missing name or a regular file may be replaced; a link or any other kind of object at
    // that name is refused.
    if (::fstatat(folder.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) return std::unexpected(link_refusal(store->file));
        if (!S_ISREG(info.st_mode))
            return std::unexpected(
                fmt::format("cannot replace store file {}: not a regular file", store->file.string()));
    }
    // Written beside the target and renamed over it, so a crash never leaves half a file.
    auto temporary = fmt::format("{}.{}.tmp", leaf, new_uuid());
    Descriptor out(
        ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) return std::unexpected(fmt::format("cannot write store file {}", store->file.string()));
    // The data is written with two-space indentation and flushed with fsync before the rename, so
    // the renamed file is already complete. On failure the temporary file is removed.
    if (!write_all(out.get(), store->data.dump(2)) || ::fsync(out.get()) != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return std::unexpected(fmt::format("cannot write store file {}", store->file.string()));
    }
    // Renaming within one folder descriptor replaces the target in a single step, so readers see
    // either the old file or the new one.
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), leaf.c_str()) != 0) {
        int err = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return std::unexpected(
            fmt::format("cannot replace store file {}: {}", store->file.string(), std::strerror(err)));
    }
    return {};
}

}  // namespace orvanta::shell
