/*
 * Creates the owner-only work folder inside the data directory, replacing whatever non-folder
 * holds its name, and deletes a database file together with its SQLite side files.
 */
#include "services/backup/workspace.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "util/file_io.hpp"

namespace orvanta {

namespace fs = std::filesystem;

namespace {

constexpr char const* WORKSPACE_DIR_NAME = ".backup-work";

}  // namespace

Result<fs::path> backup_workspace(fs::path const& data_dir)
{
    auto const dir = data_dir / WORKSPACE_DIR_NAME;
    // At most two tries: a non-folder under the name is unlinked and mkdir tried again; if the
    // second try also finds one, the call ends in EEXIST.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::mkdir(dir.c_str(), 0700) == 0) return dir;
        if (errno != EEXIST) return fail(AppError::from_errno(errno));
        struct stat info {};
        // lstat does not follow links, so a symbolic link under the name counts as a non-folder
        // and is removed, never used.
        if (::lstat(dir.c_str(), &info) != 0) return fail(AppError::from_errno(errno));
        if (S_ISDIR(info.st_mode)) {
            if ((info.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
                return fail(AppError::from_errno(errno));
            return dir;
        }
        if (::unlink(dir.c_str()) != 0) return fail(AppError::from_errno(errno));
    }
    return fail(AppError::from_errno(EEXIST));
}

void remove_stale_backup_copies(fs::path const& data_dir)
{
    std::error_code ignored;
    fs::remove_all(data_dir / WORKSPACE_DIR_NAME, ignored);
}

Result<void> TransientDbFile::clear() const
{
    std::error_code error;
    fs::remove(m_path, error);
    if (error) return fail(AppError::from_errno(error.value()));
    remove_side_files();
    return {};
}

void TransientDbFile::remove_side_files() const
{
    // The empty suffix is the file itself, so the destructor, which calls only this, removes the
    // database too; every failure here is ignored.
    for (auto suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        fs::remove(with_suffix(m_path, suffix), ignored);
    }
}

}  // namespace orvanta
