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

inline constexpr char const* INSTANCE_LOCK_FILE_NAME = ".instance.lock";

// Takes the exclusive lock on the data directory's lock file for the rest of
// the process, so that no second process opens, restores or migrates the same
// folder. Taking it again in the same process succeeds at once. A folder held
// by another process is waited for a moment (a program that is just ending
// lets go of it), then refused with a message that says why.
Result<void> lock_data_dir(std::filesystem::path const& data_dir);

// Lets go of every data directory this process locked, so that a start
// meanwhile can take it over: for a process that no longer uses them but
// does not end yet.
void release_data_dirs();

// The dialog of a start whose setup stopped with `error`: its heading, and
// its text, the reason with the file and the data folder it concerns. For a
// database error it looks at the database's files in the folder, which the
// stopped start left as it found them, and says what the seller may do with
// them without losing the writes their log holds.
inline constexpr char const* SETUP_FAILED_TITLE = "Orvanta 无法启动";
std::string setup_failure_text(AppError const& error, std::optional<std::filesystem::path> const& data_dir);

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
// restore, sets up the vault, opens and migrates "app.db" (WAL, busy timeout
// 5000 ms) and builds the state. A missing or empty "app.db" beside a log
// that holds writes stops the start before the database is opened. A start
// that stops leaves "app.db" and its "-wal" file as it found them, and takes
// no file from another program that has the database open.
// A pending restore that was not taken over leaves its notice in the state;
// one still in place also stops every write.
Result<std::unique_ptr<AppState>> setup_core(std::filesystem::path const& data_dir);

}  // namespace orvanta
