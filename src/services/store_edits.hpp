#pragma once
// The store page's reads and writes with their checks: one store found by id,
// stores and groups created and edited, and a store added together with the
// seller authorization it is reached through.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto.hpp"
#include "database/db.hpp"
#include "error.hpp"
#include "services/stores.hpp"

namespace orvanta {

// The stores of list_stores: the live ones (of `group_id`, when given), and
// with `include_deleted` the soft-deleted ones as well.
Result<std::vector<Store>> list_stores(db::Connection& connection, std::optional<std::string> const& group_id,
                                       std::optional<bool> include_deleted);

// The live store; NotFound when there is none of that id.
Result<Store> find_store(db::Connection& connection, std::string_view id);

// A checked input written as a new store, or over the store `id`. Answers the new id.
Result<std::string> add_store(db::Connection& connection, StoreInput const& input);
Result<void> edit_store(db::Connection& connection, std::string_view id, StoreInput const& input);

// The same for store groups.
Result<std::string> add_store_group(db::Connection& connection, StoreGroupInput const& input);
Result<void> edit_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input);

// A new seller account holding the sealed credentials and its active store,
// written in one transaction. Answers the store id.
Result<std::string> add_store_authorization(db::Connection& connection, CredentialVault const& vault,
                                            AddStoreAuthInput const& input);

}  // namespace orvanta
