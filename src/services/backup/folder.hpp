#pragma once
// The backup folder: where backups go (the setting "backup_dir" or the
// default folder), and its listing and deletion of "*.ovbak" files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

inline constexpr char const* BACKUP_EXTENSION = "ovbak";
inline constexpr char const* DEFAULT_BACKUP_DIR_NAME = "backups";

struct BackupInfo {
    std::string name;  // empty when the file name is not UTF-8
    std::string path;
    int64_t size_bytes = 0;
    std::string modified_at;  // local "%Y-%m-%d %H:%M:%S"
};

// The setting "backup_dir" when it holds a non-blank text (trimmed), else
// "backups" in the data directory. Creates nothing.
Result<std::filesystem::path> resolve_backup_dir(db::Connection& connection, std::filesystem::path const& data_dir);

// Drops the setting "backup_dir" outright, so the default folder applies again.
Result<void> clear_backup_dir_setting(db::Connection& connection);

// Creates the backup folder `dir` and the folders above it when missing.
Result<void> create_backup_dir(std::filesystem::path const& dir);

// Checks that `dir` (trimmed) can serve as the backup folder, creating it
// when missing and proving it writable; answers the trimmed text.
Result<std::string> prepare_backup_dir(std::string const& dir);

// The "*.ovbak" entries of `dir`, newest first; none when `dir` does not exist.
Result<std::vector<BackupInfo>> list_backup_files(std::filesystem::path const& dir);

// Removes the backup file `name` (a bare "*.ovbak" file name) from `dir`.
Result<void> delete_backup_file(std::filesystem::path const& dir, std::string const& name);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::BackupInfo, orvanta::ipc::field("name", &orvanta::BackupInfo::name),
               orvanta::ipc::field("path", &orvanta::BackupInfo::path),
               orvanta::ipc::field("sizeBytes", &orvanta::BackupInfo::size_bytes),
               orvanta::ipc::field("modifiedAt", &orvanta::BackupInfo::modified_at));
