/*
 * The command adapter fills each body's parameters: AppState and AppHandle from the shell's
 * context, every other parameter from the payload.
 */
#pragma once
// Backup and restore commands of the settings page, and the backup folder.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/backup/folder.hpp"

namespace orvanta::commands {

// The optional name becomes the stem of the backup file, and the answer is its path.
Result<std::string> backup_database(AppState& state, AppHandle const& app, std::optional<std::string> name);
Result<std::vector<BackupInfo>> list_backups(AppState& state, AppHandle const& app);
Result<std::string> db_integrity_check(AppState& state);
// The answer is the staged path, and writes stay refused until restart.
Result<std::string> restore_database(AppState& state, AppHandle const& app, std::string backup_path);
Result<void> delete_backup(AppState& state, AppHandle const& app, std::string name);
Result<std::string> get_backup_dir(AppState& state, AppHandle const& app);
Result<std::string> set_backup_dir(AppState& state, std::string dir);
Result<std::string> reset_backup_dir(AppState& state, AppHandle const& app);

}  // namespace orvanta::commands
