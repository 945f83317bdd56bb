/*
 * Seeding and clearing both start from the three configuration keys. Seeding an existing set
 * writes nothing and answers the summary for the stored store count. Clearing returns at once
 * unless the seeded flag is set; otherwise it deletes the rows in one transaction and then resets
 * the keys.
 */
#include "services/demo_seeding.hpp"

#include <string>

#include "services/config.hpp"

namespace orvanta {

Result<DemoSummary> seed_demo_data(db::Connection& connection)
{
    if (TRY(read_demo_seeded(connection))) {
        auto store_ids = TRY(read_demo_store_ids(connection));
        return demo_summary(static_cast<int64_t>(store_ids.size()));
    }
    return db::in_transaction(connection, [&] { return write_demo_data(connection); });
}

Result<void> clear_demo_data(db::Connection& connection)
{
    if (!TRY(read_demo_seeded(connection))) return {};
    auto store_ids = TRY(read_demo_store_ids(connection));
    // An absent seller key is passed on as an empty id.
    auto seller_id = TRY(config_get(connection, config_keys::DEMO_SELLER_ID)).value_or(std::string{});
    TRY_VOID(db::in_transaction(connection, [&] { return delete_demo_rows(connection, store_ids, seller_id); }));
    TRY_VOID(config_set(connection, config_keys::DEMO_SEEDED, "0"));
    TRY_VOID(config_set(connection, config_keys::DEMO_STORE_IDS, "[]"));
    TRY_VOID(config_set(connection, config_keys::DEMO_SELLER_ID, ""));
    return {};
}

}  // namespace orvanta
