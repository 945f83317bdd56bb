#include "commands/demo.hpp"

#include <string>

#include "services/config.hpp"

namespace orvanta::commands {

Result<bool> is_demo_seeded(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return read_demo_seeded(*connection);
}

// The whole set is written in one transaction under one lock: a failure
// part-way leaves no rows behind (they could never be cleared, and a retry
// would seed a second set), and two seedings cannot interleave.
Result<DemoSummary> seed_demo_data(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    if (TRY(read_demo_seeded(*connection))) {
        auto store_ids = TRY(read_demo_store_ids(*connection));
        return demo_summary(static_cast<int64_t>(store_ids.size()));
    }
    return db::in_transaction(*connection, [&] { return write_demo_data(*connection); });
}

Result<void> clear_demo_data(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    if (!TRY(read_demo_seeded(*connection))) return {};
    auto store_ids = TRY(read_demo_store_ids(*connection));
    auto seller_id = TRY(config_get(*connection, config_keys::DEMO_SELLER_ID)).value_or(std::string{});
    TRY_VOID(db::in_transaction(*connection, [&] { return delete_demo_rows(*connection, store_ids, seller_id); }));
    TRY_VOID(config_set(*connection, config_keys::DEMO_SEEDED, "0"));
    TRY_VOID(config_set(*connection, config_keys::DEMO_STORE_IDS, "[]"));
    TRY_VOID(config_set(*connection, config_keys::DEMO_SELLER_ID, ""));
    return {};
}

std::vector<Command> demo_commands()
{
    return {
        command<&is_demo_seeded>("is_demo_seeded"),
        command<&seed_demo_data>("seed_demo_data"),
        command<&clear_demo_data>("clear_demo_data"),
    };
}

}  // namespace orvanta::commands
