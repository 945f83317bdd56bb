#include "services/backup/writer.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "paths.hpp"
#include "services/backup/folder.hpp"
#include "services/backup/leftovers.hpp"
#include "services/backup/sealed_file.hpp"
#include "services/backup/workspace.hpp"
#include "util/clock.hpp"
#include "util/descriptor.hpp"
#include "util/file_io.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BACKUP_SUFFIX = ".ovbak";
// The plain copy of the database that a backup seals, in the work folder.
constexpr char const* SNAPSHOT_FILE_NAME = "snapshot.db";
// Copies of a name already taken get "_2", "_3", ... up to this many.
constexpr int MAX_NAME_COPIES = 10000;

std::string default_backup_stem()
{
    auto now = local_now();
    return fmt::format("orvanta_{:04}{:02}{:02}_{:02}{:02}{:02}", now.year, now.month, now.day, now.hour, now.minute,
                       now.second);
}

// Writes a plain copy of the database to `target` (which must not exist),
// holding the database lock for the copy alone.
Result<void> snapshot_database(DbMutex& db, fs::path const& target)
{
    auto connection = TRY(lock_db(db));
    return db::copy_into(*connection, target);
}

Result<void> sync_dir(fs::path const& dir)
{
    Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fail(AppError::from_errno(errno));
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return fail(AppError::from_errno(errno));
    return fd.close();
}

// Gives the finished file `partial` its backup name: "<stem>.ovbak", or
// "<stem>_2.ovbak", "<stem>_3.ovbak", ... when that is taken. Never replaces
// anything.
Result<fs::path> place_backup(fs::path const& partial, fs::path const& dir, std::string const& stem)
{
    for (int copy = 1; copy <= MAX_NAME_COPIES; ++copy) {
        std::string name = copy == 1 ? stem : fmt::format("{}_{}", stem, copy);
        auto target = dir / (name + std::string(BACKUP_SUFFIX));
        if (TRY(rename_no_replace(partial, target))) return target;
    }
    return fail(AppError::from_errno(EEXIST));
}

}  // namespace

Result<std::string> backup_stem(std::optional<std::string> const& name)
{
    std::string chosen = name && !text::is_blank(*name) ? *name : default_backup_stem();
    // A name is taken as it is or refused: never one with a folder in it, nor
    // one whose characters show something other than the file's real name.
    if (has_control_character(chosen) || text::has_hidden_character(chosen) || chosen.find('/') != std::string::npos)
        return fail(AppError::invalid_input("非法文件名"));
    auto file_name = last_path_component(chosen);
    if (!file_name) return fail(AppError::invalid_input("非法文件名"));
    std::string stem = std::move(*file_name);
    if (stem.ends_with(BACKUP_SUFFIX)) stem.resize(stem.size() - BACKUP_SUFFIX.size());
    // ".ovbak" alone has no extension: such a file could never be listed.
    if (stem.empty()) return fail(AppError::invalid_input("非法文件名"));
    TRY_VOID(require_short_name(stem));
    return stem;
}

Result<fs::path> write_backup(DbMutex& db, CredentialVault const& vault, fs::path const& data_dir, fs::path const& dir,
                              std::string const& stem)
{
    TRY_VOID(create_backup_dir(dir));
    // The snapshot is the unencrypted database: it must not outlive this call.
    TransientDbFile const snapshot(TRY(backup_workspace(data_dir)) / SNAPSHOT_FILE_NAME);
    TRY_VOID(snapshot.clear());
    if (!text::is_valid_utf8(snapshot.path().native())) return fail(AppError::custom("临时快照路径非法"));
    auto const own_prefix = partial_backup_prefix(data_dir);
    remove_backup_leftovers(dir, own_prefix);

    TRY_VOID(snapshot_database(db, snapshot.path()));
    Descriptor in(::open(snapshot.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return fail(AppError::from_errno(errno));

    auto const partial = dir / partial_backup_name(own_prefix);
    Descriptor out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return fail(AppError::from_errno(errno));
    // Held until the file is closed: it tells the cleaning of leftovers that
    // this file is being written. Without lock support the name alone tells.
    (void)::flock(out.get(), LOCK_EX | LOCK_NB);
    auto written = [&]() -> Result<fs::path> {
        TRY_VOID(seal_snapshot(vault, in.get(), out.get()));
        if (::fsync(out.get()) != 0) return fail(AppError::from_errno(errno));
        TRY_VOID(out.close());
        auto placed = TRY(place_backup(partial, dir, stem));
        TRY_VOID(sync_dir(dir));
        return placed;
    }();
    if (!written) ::unlink(partial.c_str());
    return written;
}

}  // namespace orvanta
