#pragma once
// Run-time settings kept as text entries of app_config, and the operator's role.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct AppConfig {
    std::string key;
    std::string value;
};

enum class Role { Boss, Operator, Advertiser, Finance, Viewer };

namespace config_keys {
inline constexpr std::string_view CURRENT_ROLE = "current_role";
inline constexpr std::string_view BACKUP_DIR = "backup_dir";
inline constexpr std::string_view DEMO_SEEDED = "demo_seeded";
inline constexpr std::string_view DEMO_STORE_IDS = "demo_store_ids";
inline constexpr std::string_view DEMO_SELLER_ID = "demo_seller_id";
inline constexpr std::string_view LLM_API_KEY_REF = "llm_api_key_ref";
}  // namespace config_keys

// The live value of `key`; a missing or unreadable entry is absent.
Result<std::optional<std::string>> config_get(db::Connection& connection, std::string_view key);
// Creates or replaces the entry; an entry deleted before is live again.
Result<void> config_set(db::Connection& connection, std::string_view key, std::string_view value);

// Every live entry, by key.
Result<std::vector<AppConfig>> list_config(db::Connection& connection);
// Marks the live entry deleted; false when there was none.
Result<bool> config_delete(db::Connection& connection, std::string_view key);

// The page's view of the entries: NotFound for a key that has no entry, and
// InvalidInput, writing nothing, for an empty key.
Result<std::string> read_config_value(db::Connection& connection, std::string_view key);
Result<void> write_config_value(db::Connection& connection, std::string_view key, std::string_view value);
Result<void> remove_config_value(db::Connection& connection, std::string_view key);

Result<AppConfig> read_app_config_row(db::Row const& row);

// A stored role text: the exact name of a role, anything else is Boss.
Role role_from_stored(std::optional<std::string> const& stored);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::AppConfig, orvanta::ipc::field("key", &orvanta::AppConfig::key),
               orvanta::ipc::field("value", &orvanta::AppConfig::value));
ORVANTA_ENUM(orvanta::Role, "boss", "operator", "advertiser", "finance", "viewer");
