/*
 * Store, store group, marketplace and store authorization commands, each locking the shared
 * database for its own reads or writes. Inputs are validated and new ids are drawn before the lock
 * is taken, so the lock covers only the database work. store_commands registers each body under a
 * command name with the argument keys it reads.
 */
#include "commands/stores.hpp"

#include <fmt/core.h>

#include "random.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::vector<Store>> list_stores(AppState& state, std::optional<std::string> group_id)
{
    auto connection = TRY(lock_db(state.db));
    return query_stores(*connection, group_id);
}

Result<Store> get_store(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    auto store = TRY(query_store(*connection, id));
    // A missing store comes back from the query as an empty optional and becomes a not-found error
    // rather than an empty result.
    if (!store) return fail(AppError::not_found(fmt::format("店铺 '{}' 不存在", id)));
    return std::move(*store);
}

Result<std::string> create_store(AppState& state, StoreInput input)
{
    TRY_VOID(validate_store_input(input));
    // The id is drawn here and returned after the insert, so the caller learns the id of the row
    // written.
    auto id = new_uuid();
    auto connection = TRY(lock_db(state.db));
    TRY_VOID(insert_store(*connection, id, input));
    return id;
}

Result<void> update_store(AppState& state, std::string id, StoreInput input)
{
    TRY_VOID(validate_store_input(input));
    auto connection = TRY(lock_db(state.db));
    // Validation runs before the lock, as in create_store, so bad input never waits for the
    // database.
    return orvanta::update_store(*connection, id, input);
}

Result<void> delete_store(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return soft_delete_store(*connection, id);
}

Result<std::vector<StoreGroup>> list_store_groups(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return query_store_groups(*connection);
}

Result<std::string> create_store_group(AppState& state, StoreGroupInput input)
{
    TRY_VOID(validate_store_group_input(input));
    auto id = new_uuid();
    auto connection = TRY(lock_db(state.db));
    TRY_VOID(insert_store_group(*connection, id, input));
    return id;
}

Result<void> update_store_group(AppState& state, std::string id, StoreGroupInput input)
{
    TRY_VOID(validate_store_group_input(input));
    auto connection = TRY(lock_db(state.db));
    return orvanta::update_store_group(*connection, id, input);
}

Result<void> delete_store_group(AppState& state, std::string id)
{
    auto connection = TRY(lock_db(state.db));
    return soft_delete_store_group(*connection, id);
}

Result<std::vector<Marketplace>> list_marketplaces(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return query_marketplaces(*connection);
}

Result<std::string> add_store_authorization(AppState& state, AddStoreAuthInput input)
{
    TRY_VOID(validate_store_auth_input(input));
    // The client secret and refresh token leave this function only sealed.
    auto sealed = TRY(state.vault.encrypt(store_credentials_json(input)));
    // The trimmed display name is used for both the seller account and the store, so the two rows
    // carry the same name.
    auto display_name = text::trim(input.display_name);
    SellerAccountRow account{
        .id = new_uuid(),
        .name = display_name,
        .region = input.region,
        .lwa_app_id = input.lwa_client_id,
        .refresh_token_ref = std::move(sealed),
    };
    // The store points at the new seller account through seller_id, starts as "active" and has no
    // sort order of its own.
    StoreInput store{
        .seller_id = account.id,
        .marketplace_id = input.marketplace_id,
        .group_id = input.group_id,
        .display_name = display_name,
        .currency = input.currency,
        .status = "active",
        .sort_order = std::nullopt,
    };
    // Both ids are drawn before the lock, which keeps the locked span down to the transaction.
    auto store_id = new_uuid();
    auto connection = TRY(lock_db(state.db));
    // One transaction: a store that cannot be written leaves no seller
    // account holding sealed credentials behind.
    TRY_VOID(db::in_transaction(*connection, [&]() -> Result<void> {
        TRY_VOID(insert_seller_account(*connection, account));
        return insert_store(*connection, store_id, store);
    }));
    return store_id;
}

// The argument keys name the request fields in the order the body takes its arguments after the
// state; the commands with no key take only the state.
std::vector<Command> store_commands()
{
    return {
        command<&list_stores>("list_stores", {"groupId"}),
        command<&get_store>("get_store", {"id"}),
        command<&create_store>("create_store", {"input"}),
        command<&update_store>("update_store", {"id", "input"}),
        command<&delete_store>("delete_store", {"id"}),
        command<&list_store_groups>("list_store_groups"),
        command<&create_store_group>("create_store_group", {"input"}),
        command<&update_store_group>("update_store_group", {"id", "input"}),
        command<&delete_store_group>("delete_store_group", {"id"}),
        command<&list_marketplaces>("list_marketplaces"),
        command<&add_store_authorization>("add_store_authorization", {"input"}),
    };
}

}  // namespace orvanta::commands
