#pragma once
// Backups of "app.db": the backup folder, sealed snapshot files, their
// listing, and the staging of a restore that the next start takes over.
//
// A backup file is the vault-sealed standard base64 text of a VACUUM INTO
// snapshot, named "<stem>.ovbak" in the backup folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crypto.hpp"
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

// SQLite's own integrity check: "ok", or its first complaint.
Result<std::string> integrity_check(db::Connection& connection);

// Writes a plain copy of the database to `target` (which must not exist).
Result<void> snapshot_database(db::Connection& connection, std::filesystem::path const& target);
// The step of write_backup that copies the database to the path it is given;
// the caller takes the database lock inside it, for the copy only.
using SnapshotStep = std::function<Result<void>(std::filesystem::path const& target)>;

// The stem of a backup named `name` (absent or blank: "orvanta_" and the
// local time): the name without one trailing ".ovbak". A name with a "/",
// a control, format or separator character, or that is "." or "..", is refused.
Result<std::string> backup_stem(std::optional<std::string> const& name);

// Writes "<stem>.ovbak" into `dir` (created when missing), or "<stem>_2.ovbak"
// and so on when the name is taken, and answers its path. The plain snapshot
// (in `data_dir`'s private work folder, written by `take_snapshot`) is
// removed on every way out.
Result<std::filesystem::path> write_backup(CredentialVault const& vault, std::filesystem::path const& data_dir,
                                           std::filesystem::path const& dir, std::string const& stem,
                                           SnapshotStep const& take_snapshot);

// The "*.ovbak" entries of `dir`, newest first; none when `dir` does not exist.
Result<std::vector<BackupInfo>> list_backup_files(std::filesystem::path const& dir);

// Opens a backup file and stages its database as "restore-staging.db" in
// `data_dir`, once it has passed the checks of a replacement for "app.db";
// a failed restore leaves any earlier staging file as it was.
Result<std::filesystem::path> stage_restore(CredentialVault const& vault, std::filesystem::path const& data_dir,
                                            std::filesystem::path const& backup_path);

// Removes the plain database copies an interrupted backup or restore left in
// the data directory. Start-up calls it before anything else can run.
void remove_stale_backup_copies(std::filesystem::path const& data_dir);

// The start of the names of the half-written backup files that the program
// of `data_dir` writes into a backup folder, which other data folders may share.
std::string partial_backup_prefix(std::filesystem::path const& data_dir);

// Removes the half-written backup files of `data_dir`'s program that backups
// stopped part-way left in the backup folder. Start-up calls it once the
// database is open; best effort.
void remove_stale_partial_backups(db::Connection& connection, std::filesystem::path const& data_dir);

// Removes the backup file `name` (a bare "*.ovbak" file name) from `dir`.
Result<void> delete_backup_file(std::filesystem::path const& dir, std::string const& name);

// Checks that `dir` (trimmed) can serve as the backup folder, creating it
// when missing and proving it writable; answers the trimmed text.
Result<std::string> prepare_backup_dir(std::string const& dir);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::BackupInfo, orvanta::ipc::field("name", &orvanta::BackupInfo::name),
               orvanta::ipc::field("path", &orvanta::BackupInfo::path),
               orvanta::ipc::field("sizeBytes", &orvanta::BackupInfo::size_bytes),
               orvanta::ipc::field("modifiedAt", &orvanta::BackupInfo::modified_at));
