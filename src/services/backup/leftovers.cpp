#include "services/backup/leftovers.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include <fmt/core.h>

#include "crypto.hpp"
#include "services/backup/folder.hpp"
#include "util/codec.hpp"
#include "util/descriptor.hpp"
#include "util/random.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PARTIAL_BACKUP_PREFIX = ".orvanta-backup-";
constexpr std::string_view PARTIAL_BACKUP_SUFFIX = ".partial";

bool is_own_partial_name(std::string_view name, std::string_view own_prefix)
{
    return name.starts_with(own_prefix) && name.ends_with(PARTIAL_BACKUP_SUFFIX);
}

// Removes `path`, a partial backup file of this data folder, unless a backup
// still writes it (and so holds its lock).
void remove_unless_written(fs::path const& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
    if (S_ISREG(info.st_mode)) {
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) return;
        // Held: a backup is writing it. A file system without locks cannot
        // tell; only this program writes these names, one backup at a time.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return;
    }
    ::unlink(path.c_str());
}

// Removes this data folder's partial backup files in `dir` that no backup is writing.
void remove_own_partials(fs::path const& dir, std::string const& own_prefix)
{
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        if (is_own_partial_name(entries->path().filename().native(), own_prefix))
            remove_unless_written(entries->path());
}

// Earlier versions took the plain snapshot ".<stem>.snap.tmp" in the backup
// folder itself; an interrupted backup left it there.
bool is_old_snapshot_name(std::string_view name)
{
    if (!name.starts_with('.')) return false;
    for (std::string_view suffix : {".snap.tmp", ".snap.tmp-wal", ".snap.tmp-shm", ".snap.tmp-journal"})
        if (name.ends_with(suffix) && name.size() > suffix.size() + 1) return true;
    return false;
}

}  // namespace

std::string partial_backup_prefix(fs::path const& data_dir)
{
    std::error_code error;
    auto absolute = fs::absolute(data_dir, error);
    auto const digest = sha256(std::string_view((error ? data_dir : absolute).lexically_normal().native()));
    return fmt::format("{}{}-", PARTIAL_BACKUP_PREFIX, hex_encode_32(digest).substr(0, 16));
}

std::string partial_backup_name(std::string const& own_prefix)
{
    std::string tag;
    for (uint8_t byte : random_bytes(8)) tag += fmt::format("{:02x}", byte);
    return fmt::format("{}{}-{}{}", own_prefix, ::getpid(), tag, PARTIAL_BACKUP_SUFFIX);
}

void remove_backup_leftovers(fs::path const& dir, std::string const& own_prefix)
{
    remove_own_partials(dir, own_prefix);
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (!is_old_snapshot_name(entries->path().filename().native())) continue;
        struct stat info {};
        if (::lstat(entries->path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(entries->path().c_str());
    }
}

void remove_stale_partial_backups(db::Connection& connection, fs::path const& data_dir)
{
    auto dir = resolve_backup_dir(connection, data_dir);
    if (dir) remove_own_partials(*dir, partial_backup_prefix(data_dir));
}

}  // namespace orvanta
