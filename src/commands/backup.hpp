#pragma once
// Backup and restore commands of the settings page, and the backup folder.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/backup.hpp"

namespace orvanta::commands {

std::expected<std::string, ErrorPayload> backup_database(AppState& state, AppHandle const& app,
                                                         std::optional<std::string> name);
std::expected<std::vector<BackupInfo>, ErrorPayload> list_backups(AppState& state, AppHandle const& app);
Result<std::string> db_integrity_check(AppState& state);
std::expected<std::string, ErrorPayload> restore_database(AppState& state, AppHandle const& app,
                                                          std::string backup_path);
std::expected<void, ErrorPayload> delete_backup(AppState& state, AppHandle const& app, std::string name);
std::expected<std::string, ErrorPayload> get_backup_dir(AppState& state, AppHandle const& app);
Result<std::string> set_backup_dir(AppState& state, std::string dir);
std::expected<std::string, ErrorPayload> reset_backup_dir(AppState& state, AppHandle const& app);

std::vector<Command> backup_commands();

}  // namespace orvanta::commands
