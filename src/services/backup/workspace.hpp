#pragma once
// The owner-only work folder of the data directory that holds the plain
// copies of the database: the snapshot a backup seals and a restore being
// staged. They live only there, never in the backup folder, which may be
// shared or synced elsewhere.

#include <filesystem>
#include <utility>

#include "error.hpp"

namespace orvanta {

// The work folder of `data_dir`, created when missing. Whatever else holds its
// name (a file, a link) is removed rather than written through.
Result<std::filesystem::path> backup_workspace(std::filesystem::path const& data_dir);

// Removes the plain database copies an interrupted backup or restore left in
// the data directory. Start-up calls it before anything else can run.
void remove_stale_backup_copies(std::filesystem::path const& data_dir);

// A database file and its SQLite side files, removed when this goes out of
// scope, whichever way the operation ends.
class TransientDbFile {
public:
    explicit TransientDbFile(std::filesystem::path path) : m_path(std::move(path)) {}
    TransientDbFile(TransientDbFile const&) = delete;
    TransientDbFile& operator=(TransientDbFile const&) = delete;
    ~TransientDbFile() { remove_side_files(); }
    std::filesystem::path const& path() const { return m_path; }
    // Removes the file itself (failure is an error) and its side files.
    Result<void> clear() const;

private:
    void remove_side_files() const;
    std::filesystem::path m_path;
};

}  // namespace orvanta
