/*
 * Backup commands resolve the application data folder from the shell's handle, then work in the
 * backup folder. That folder is resolved from the stored setting and the data folder under the
 * database lock. backup_dir releases the lock when it returns, so writing, listing and deleting
 * files run without holding it, and write_backup gets the database to lock itself.
 */
#include "commands/backup.hpp"

#include "paths.hpp"
#include "services/backup/restore.hpp"
#include "services/backup/writer.hpp"
#include "services/config.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

namespace {

Result<std::filesystem::path> backup_dir(AppState& state, std::filesystem::path const& data)
{
    // The guard lives only for this call, while the resolved path outlives it.
    auto connection = TRY(lock_db(state.db));
    return resolve_backup_dir(*connection, data);
}

Result<std::string> backup_into(AppState& state, std::filesystem::path const& data,
                                std::optional<std::string> const& name)
{
    auto dir = TRY(backup_dir(state, data));
    // A name that backup_stem rejects returns before anything is written.
    auto stem = TRY(backup_stem(name));
    // The answer is the path of the written file as text.
    return text::path_text(TRY(write_backup(state.db, state.vault, state.data_dir, dir, stem)));
}

Result<std::vector<BackupInfo>> backups_of(AppState& state, std::filesystem::path const& data)
{
    return list_backup_files(TRY(backup_dir(state, data)));
}

Result<void> delete_from(AppState& state, std::filesystem::path const& data, std::string const& name)
{
    return delete_backup_file(TRY(backup_dir(state, data)), name);
}

Result<std::string> backup_dir_text(AppState& state, std::filesystem::path const& data)
{
    return text::path_text(TRY(backup_dir(state, data)));
}

}  // namespace

Result<std::string> backup_database(AppState& state, AppHandle const& app, std::optional<std::string> name)
{
    auto data = TRY(app_data_dir(app.data_dir));
    return backup_into(state, data, name);
}

Result<std::vector<BackupInfo>> list_backups(AppState& state, AppHandle const& app)
{
    auto data = TRY(app_data_dir(app.data_dir));
    return backups_of(state, data);
}

Result<std::string> db_integrity_check(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return integrity_check(*connection);
}

Result<std::string> restore_database(AppState& state, AppHandle const& app, std::string backup_path)
{
    auto data = TRY(app_data_dir(app.data_dir));
    // If staging fails, the database keeps taking writes. Writes are refused only after a restore
    // was staged.
    auto staged = TRY(stage_restore(state.vault, data, backup_path));
    TRY_VOID(refuse_writes_until_restart(state.db));
    return text::path_text(staged);
}

Result<void> delete_backup(AppState& state, AppHandle const& app, std::string name)
{
    auto data = TRY(app_data_dir(app.data_dir));
    return delete_from(state, data, name);
}

Result<std::string> get_backup_dir(AppState& state, AppHandle const& app)
{
    auto data = TRY(app_data_dir(app.data_dir));
    return backup_dir_text(state, data);
}

Result<std::string> set_backup_dir(AppState& state, std::string dir)
{
    // The folder is prepared before the lock is taken, and only the prepared path is stored and
    // answered.
    auto path = TRY(prepare_backup_dir(dir));
    auto connection = TRY(lock_db(state.db));
    TRY_VOID(config_set(*connection, config_keys::BACKUP_DIR, path));
    return path;
}

Result<std::string> reset_backup_dir(AppState& state, AppHandle const& app)
{
    {
        // The braces release this guard before backup_dir_text takes the lock again.
        auto connection = TRY(lock_db(state.db));
        TRY_VOID(clear_backup_dir_setting(*connection));
    }
    // Once the setting is cleared, the answer is the folder resolved without it.
    auto data = TRY(app_data_dir(app.data_dir));
    return backup_dir_text(state, data);
}

}  // namespace orvanta::commands
