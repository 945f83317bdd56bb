#pragma once
// The headless part of start-up: data directory, a pending restore, the
// database, the vault and the application state. The shell calls
// setup_core from its setup hook and adds the tray itself.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "error.hpp"
#include "state.hpp"

namespace orvanta {

inline constexpr char const* DB_FILE_NAME = "app.db";
inline constexpr char const* RESTORE_STAGING_FILE_NAME = "restore-staging.db";
inline constexpr char const* INSTANCE_LOCK_FILE_NAME = ".instance.lock";

// Takes the exclusive lock on the data directory's lock file for the rest of
// the process, so that no second process opens, restores or migrates the same
// folder. Taking it again in the same process succeeds at once. A folder held
// by another process is waited for a moment (a program that is just ending
// lets go of it), then refused with a message that says why.
Result<void> lock_data_dir(std::filesystem::path const& data_dir);

// Opens the file (creating it when missing) and answers the first line of
// "PRAGMA integrity_check": exactly "ok" for a sound file.
Result<std::string> check_db_file(std::filesystem::path const& path);

// How deep replacement_db_problem looks. Quick leaves out the comparison of
// every index with its table, which is most of the time on a large file and
// cannot fail for a file VACUUM INTO wrote (it builds every index afresh).
enum class DbCheck { Full, Quick };

// Whether a database file may replace "app.db": it must carry the SQLite
// header, pass the integrity check and hold a schema version this program
// opens (1 to the current one). Answers nothing when it may, else the reason;
// a failure of the check itself is check_db_file's error.
Result<std::optional<std::string>> replacement_db_problem(std::filesystem::path const& path,
                                                          DbCheck depth = DbCheck::Full);

enum class TakeoverOutcome {
    NoStaging,  // no "restore-staging.db"
    TakenOver,  // it replaced "app.db"
    Discarded,  // it was unsound and is deleted
    Kept,       // the rename failed; it stays for the next start
};

// Replaces "app.db" with a sound "restore-staging.db". The old "-wal" and
// "-shm" files are moved aside first and dropped only after the rename, so
// neither is applied to the restored file and a failed rename loses nothing.
TakeoverOutcome take_over_restore_staging(std::filesystem::path const& data_dir);

// Keeps the process out of core dumps for the rest of its life: its memory
// holds the vault key, the sealed secrets in clear and the provider keys.
// (Children get back the default when they exec another program.)
void keep_out_of_core_dumps();

// From here on, files and folders the process creates are its owner's only
// (umask 077): the database, logs, backups, exports and store files hold the
// operator's business data.
void restrict_new_file_modes();

// Makes `data_dir` and everything below it owner-only: folders 0700, files
// 0600. Links are neither followed nor changed; failures are left alone (a
// file the process does not own stays as it is).
void tighten_data_dir(std::filesystem::path const& data_dir);

// Creates and locks `data_dir`, makes it owner-only, takes over a pending
// restore, opens and migrates "app.db" (WAL, busy timeout 5000 ms), sets up
// the vault and builds the state.
Result<std::unique_ptr<AppState>> setup_core(std::filesystem::path const& data_dir);

}  // namespace orvanta
