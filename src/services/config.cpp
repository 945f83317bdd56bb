#include "services/config.hpp"

namespace orvanta {

Result<std::optional<std::string>> config_get(db::Connection& connection, std::string_view key)
{
    // A broken entry reads as absent; the caller applies its default.
    auto value = db::query_optional<std::optional<std::string>>(
        connection, "SELECT value FROM app_config WHERE key = ?1 AND deleted_at IS NULL", {key},
        [](db::Row const& row) -> Result<std::optional<std::string>> {
            auto text = row.text(0);
            if (!text) return std::optional<std::string>{};
            return std::optional<std::string>{*text};
        });
    if (!value || !*value) return std::optional<std::string>{};
    return std::move(**value);
}

Result<void> config_set(db::Connection& connection, std::string_view key, std::string_view value)
{
    TRY_VOID(
        db::execute(connection,
                    "INSERT INTO app_config (key, value, updated_at) VALUES (?1, ?2, datetime('now', 'localtime')) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at, "
                    "deleted_at = NULL",
                    {key, value}));
    return {};
}

Result<std::vector<AppConfig>> list_config(db::Connection& connection)
{
    return db::query<AppConfig>(connection, "SELECT key, value FROM app_config WHERE deleted_at IS NULL ORDER BY key",
                                {}, read_app_config_row);
}

Result<bool> config_delete(db::Connection& connection, std::string_view key)
{
    auto changed = TRY(db::execute(connection,
                                   "UPDATE app_config SET deleted_at = datetime('now', 'localtime') "
                                   "WHERE key = ?1 AND deleted_at IS NULL",
                                   {key}));
    return changed != 0;
}

Result<AppConfig> read_app_config_row(db::Row const& row) { return AppConfig{TRY(row.text(0)), TRY(row.text(1))}; }

Role role_from_stored(std::optional<std::string> const& stored)
{
    if (!stored) return Role::Boss;
    auto const& names = ipc::EnumNames<Role>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == *stored) return static_cast<Role>(i);
    return Role::Boss;
}

}  // namespace orvanta
