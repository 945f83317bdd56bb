/*
 * Wraps the store and group writers with input checks and fresh ids, and adds the authorization
 * flow that seals credentials and then writes a seller account and its store. Each add and edit
 * runs its validator first, so invalid input fails before any database call. Failures travel back
 * through Result, and TRY returns the first one.
 */
#include "services/store_edits.hpp"

#include <fmt/core.h>

#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

Result<std::vector<Store>> list_stores(db::Connection& connection, std::optional<std::string> const& group_id,
                                       std::optional<bool> include_deleted)
{
    // An absent include_deleted counts as false, which gives live stores only.
    return query_stores(connection, group_id,
                        include_deleted.value_or(false) ? StoreLife::AlsoDeleted : StoreLife::Live);
}

Result<Store> find_store(db::Connection& connection, std::string_view id)
{
    auto store = TRY(query_store(connection, id));
    // query_store answers absent for an unknown or soft-deleted id, and that becomes NotFound
    // here.
    if (!store) return fail(AppError::not_found(fmt::format("店铺 '{}' 不存在", id)));
    return std::move(*store);
}

Result<std::string> add_store(db::Connection& connection, StoreInput const& input)
{
    TRY_VOID(validate_store_input(input));
    // The id is made here and returned only once the insert has succeeded.
    auto id = new_uuid();
    TRY_VOID(insert_store(connection, id, input));
    return id;
}

Result<void> edit_store(db::Connection& connection, std::string_view id, StoreInput const& input)
{
    TRY_VOID(validate_store_input(input));
    // No existence check happens first; update_store reports a missing live store itself.
    return update_store(connection, id, input);
}

Result<std::string> add_store_group(db::Connection& connection, StoreGroupInput const& input)
{
    TRY_VOID(validate_store_group_input(input));
    auto id = new_uuid();
    TRY_VOID(insert_store_group(connection, id, input));
    return id;
}

Result<void> edit_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input)
{
    TRY_VOID(validate_store_group_input(input));
    return update_store_group(connection, id, input);
}

Result<std::string> add_store_authorization(db::Connection& connection, CredentialVault const& vault,
                                            AddStoreAuthInput const& input)
{
    TRY_VOID(validate_store_auth_input(input));
    // The client secret and refresh token leave this function only sealed.
    auto sealed = TRY(vault.encrypt(store_credentials_json(input)));
    // The trimmed name is used for both the seller account and the store.
    auto display_name = text::trim(input.display_name);
    SellerAccountRow account{
        .id = new_uuid(),
        .name = display_name,
        .region = input.region,
        .lwa_app_id = input.lwa_client_id,
        .refresh_token_ref = std::move(sealed),
    };
    // The store reaches the new account through seller_id and is written as active; insert_store
    // turns the absent sort order into 0.
    StoreInput store{
        .seller_id = account.id,
        .marketplace_id = input.marketplace_id,
        .group_id = input.group_id,
        .display_name = display_name,
        .currency = input.currency,
        .status = "active",
        .sort_order = std::nullopt,
    };
    auto store_id = new_uuid();
    // One transaction: a store that cannot be written leaves no seller
    // account holding sealed credentials behind.
    TRY_VOID(db::in_transaction(connection, [&]() -> Result<void> {
        TRY_VOID(insert_seller_account(connection, account));
        return insert_store(connection, store_id, store);
    }));
    return store_id;
}

}  // namespace orvanta
