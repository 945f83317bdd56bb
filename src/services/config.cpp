/*
 * Reads and writes the app_config table, where each key holds one text value and deletion only
 * stamps deleted_at, so every read here filters on deleted_at IS NULL. The low-level functions
 * answer absence or a changed flag, and the read, write and remove wrappers turn those into
 * NotFound or InvalidInput for the page. Because the upsert in config_set clears deleted_at,
 * setting a removed key makes it live again. role_from_stored maps stored text to a Role by its
 * position in the enum's name list.
 */
#include "services/config.hpp"

#include <fmt/core.h>

#include "database/record_columns.hpp"

namespace orvanta {

Result<std::optional<std::string>> config_get(db::Connection& connection, std::string_view key)
{
    // A broken entry reads as absent; the caller applies its default.
    auto value = db::query_optional<std::optional<std::string>>(
        connection, "SELECT value FROM app_config WHERE key = ?1 AND deleted_at IS NULL", {key},
        [](db::Row const& row) -> Result<std::optional<std::string>> {
            // A NULL value column becomes an absent value, not an error.
            auto text = db::read_text0(row);
            if (!text) return std::optional<std::string>{};
            return std::optional<std::string>{*text};
        });
    if (!value || !*value) return std::optional<std::string>{};
    return std::move(**value);
}

Result<void> config_set(db::Connection& connection, std::string_view key, std::string_view value)
{
    // Built once from AppConfig's columns; on a key conflict every column but key is taken from
    // the new row and deleted_at is cleared, which is what revives a deleted entry.
    static std::string const sql =
        fmt::format("INSERT INTO app_config ({}, updated_at) VALUES ({}, datetime('now', 'localtime')) "
                    "ON CONFLICT(key) DO UPDATE SET {}, updated_at = excluded.updated_at, deleted_at = NULL",
                    db::insert_columns<AppConfig>(), db::placeholders(db::column_names<AppConfig>().size()),
                    db::excluded_assignments<AppConfig>({"key"}));
    AppConfig const entry{std::string(key), std::string(value)};
    TRY_VOID(db::execute(connection, sql, db::record_params(entry)));
    return {};
}

Result<std::vector<AppConfig>> list_config(db::Connection& connection)
{
    static std::string const sql =
        fmt::format("SELECT {} FROM app_config WHERE deleted_at IS NULL ORDER BY key", db::select_list<AppConfig>());
    return db::query<AppConfig>(connection, sql, {}, read_app_config_row);
}

Result<bool> config_delete(db::Connection& connection, std::string_view key)
{
    // Only a live entry is stamped, so a second delete of the same key changes no row and answers
    // false.
    auto changed = TRY(db::execute(connection,
                                   "UPDATE app_config SET deleted_at = datetime('now', 'localtime') "
                                   "WHERE key = ?1 AND deleted_at IS NULL",
                                   {key}));
    return changed != 0;
}

Result<std::string> read_config_value(db::Connection& connection, std::string_view key)
{
    // A key that is missing, deleted, unreadable or whose query failed all come back absent, so
    // each ends as NotFound here.
    auto value = TRY(config_get(connection, key));
    if (!value) return fail(AppError::not_found(fmt::format("配置项 '{}' 不存在", key)));
    return std::move(*value);
}

Result<void> write_config_value(db::Connection& connection, std::string_view key, std::string_view value)
{
    // Only a zero-length key is refused; a key of blanks is written as given.
    if (key.empty()) return fail(AppError::invalid_input("配置键不能为空"));
    return config_set(connection, key, value);
}

Result<void> remove_config_value(db::Connection& connection, std::string_view key)
{
    if (!TRY(config_delete(connection, key))) return fail(AppError::not_found(fmt::format("配置项 '{}' 不存在", key)));
    return {};
}

Result<AppConfig> read_app_config_row(db::Row const& row) { return db::read_record<AppConfig>(row); }

// Matching is exact and case-sensitive, and a match answers the role at that index of the name
// list, which follows the enum's order: "finance" is index 3, Role::Finance. No stored text, or
// text matching no name, gives Boss.
Role role_from_stored(std::optional<std::string> const& stored)
{
    if (!stored) return Role::Boss;
    auto const& names = ipc::EnumNames<Role>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == *stored) return static_cast<Role>(i);
    return Role::Boss;
}

}  // namespace orvanta
