#pragma once
// Stores, store groups, marketplaces and seller accounts: the records the
// page exchanges, their row readers, validation and writers. Every function
// here takes a locked connection, so callers can group writes in one
// transaction (the authorization wizard, the demonstration data set).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto.hpp"
#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

// A live store joined with its marketplace, group and seller account.
struct Store {
    std::string id;
    std::string seller_id;
    std::string marketplace_id;
    std::optional<std::string> group_id;
    std::string display_name;
    std::string currency;
    std::string status;
    int64_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> deleted_at;
    std::string country_code;
    std::string marketplace_name;
    std::string region;
    std::optional<std::string> group_name;  // null when the group is gone
    std::string seller_name;
};

struct StoreInput {
    std::string seller_id;
    std::string marketplace_id;
    std::optional<std::string> group_id;
    std::string display_name;
    std::string currency;
    std::optional<std::string> status;
    std::optional<int64_t> sort_order;
};

struct StoreGroup {
    std::string id;
    std::string name;
    std::optional<std::string> color;
    int64_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> deleted_at;
};

struct StoreGroupInput {
    std::string name;
    std::optional<std::string> color;
    std::optional<int64_t> sort_order;
};

struct Marketplace {
    std::string marketplace_id;
    std::string country_code;
    std::string name;
    std::string region;
    std::string currency;
    std::string domain;
};

// The authorization form: one seller account with its sealed Login with
// Amazon credentials and one store on it.
struct AddStoreAuthInput {
    std::string display_name;
    std::string region;
    std::string marketplace_id;
    std::optional<std::string> group_id;
    std::string currency;
    std::string lwa_client_id;
    std::string lwa_client_secret;
    std::string refresh_token;
};

// A seller account as it is inserted; `refresh_token_ref` is a sealed
// VaultText, never a plain credential.
struct SellerAccountRow {
    std::string id;
    std::string name;
    std::string region;
    std::optional<std::string> lwa_app_id;
    VaultText refresh_token_ref;
};

Result<Store> read_store_row(db::Row const& row);
Result<StoreGroup> read_store_group_row(db::Row const& row);
Result<Marketplace> read_marketplace_row(db::Row const& row);

// Which stores a list holds: the live ones, or the soft-deleted ones as well,
// whose records stay and keep their store's currency.
enum class StoreLife { Live, AlsoDeleted };

// The read of query_stores of live stores without a group.
std::string live_stores_sql();
// Stores ordered by sort order, then creation time; only those of `group_id`
// when it is given.
Result<std::vector<Store>> query_stores(db::Connection& connection, std::optional<std::string> const& group_id,
                                        StoreLife life = StoreLife::Live);
// One live store; absent when there is none.
Result<std::optional<Store>> query_store(db::Connection& connection, std::string_view id);

Result<void> validate_store_input(StoreInput const& input);

// Writers: values are stored exactly as given; absent status is "active",
// absent sort order 0.
Result<void> insert_store(db::Connection& connection, std::string_view id, StoreInput const& input);
Result<void> update_store(db::Connection& connection, std::string_view id, StoreInput const& input);
Result<void> soft_delete_store(db::Connection& connection, std::string_view id);
Result<void> insert_seller_account(db::Connection& connection, SellerAccountRow const& account);

Result<std::vector<StoreGroup>> query_store_groups(db::Connection& connection);
Result<void> validate_store_group_input(StoreGroupInput const& input);
Result<void> insert_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input);
Result<void> update_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input);
Result<void> soft_delete_store_group(db::Connection& connection, std::string_view id);

Result<std::vector<Marketplace>> query_marketplaces(db::Connection& connection);

Result<void> validate_store_auth_input(AddStoreAuthInput const& input);
// The compact {"clientSecret","refreshToken"} object that is sealed for the seller account.
std::string store_credentials_json(AddStoreAuthInput const& input);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::Store, orvanta::ipc::field("id", &orvanta::Store::id),
               orvanta::ipc::field("sellerId", &orvanta::Store::seller_id),
               orvanta::ipc::field("marketplaceId", &orvanta::Store::marketplace_id),
               orvanta::ipc::field("groupId", &orvanta::Store::group_id),
               orvanta::ipc::field("displayName", &orvanta::Store::display_name),
               orvanta::ipc::field("currency", &orvanta::Store::currency),
               orvanta::ipc::field("status", &orvanta::Store::status),
               orvanta::ipc::field("sortOrder", &orvanta::Store::sort_order),
               orvanta::ipc::field("createdAt", &orvanta::Store::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::Store::updated_at),
               orvanta::ipc::omit_null("deletedAt", &orvanta::Store::deleted_at),
               orvanta::ipc::field("countryCode", &orvanta::Store::country_code).sql("m.country_code"),
               orvanta::ipc::field("marketplaceName", &orvanta::Store::marketplace_name).sql("m.name"),
               orvanta::ipc::field("region", &orvanta::Store::region).sql("m.region"),
               orvanta::ipc::field("groupName", &orvanta::Store::group_name).sql("g.name"),
               orvanta::ipc::field("sellerName", &orvanta::Store::seller_name).sql("sel.name"));

ORVANTA_RECORD(orvanta::StoreInput, orvanta::ipc::field("sellerId", &orvanta::StoreInput::seller_id),
               orvanta::ipc::field("marketplaceId", &orvanta::StoreInput::marketplace_id),
               orvanta::ipc::field("groupId", &orvanta::StoreInput::group_id),
               orvanta::ipc::field("displayName", &orvanta::StoreInput::display_name),
               orvanta::ipc::field("currency", &orvanta::StoreInput::currency),
               orvanta::ipc::field("status", &orvanta::StoreInput::status),
               orvanta::ipc::field("sortOrder", &orvanta::StoreInput::sort_order));

ORVANTA_RECORD(orvanta::StoreGroup, orvanta::ipc::field("id", &orvanta::StoreGroup::id),
               orvanta::ipc::field("name", &orvanta::StoreGroup::name),
               orvanta::ipc::field("color", &orvanta::StoreGroup::color),
               orvanta::ipc::field("sortOrder", &orvanta::StoreGroup::sort_order),
               orvanta::ipc::field("createdAt", &orvanta::StoreGroup::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::StoreGroup::updated_at),
               orvanta::ipc::omit_null("deletedAt", &orvanta::StoreGroup::deleted_at));

ORVANTA_RECORD(orvanta::StoreGroupInput, orvanta::ipc::field("name", &orvanta::StoreGroupInput::name),
               orvanta::ipc::field("color", &orvanta::StoreGroupInput::color),
               orvanta::ipc::field("sortOrder", &orvanta::StoreGroupInput::sort_order));

ORVANTA_RECORD(orvanta::Marketplace, orvanta::ipc::field("marketplaceId", &orvanta::Marketplace::marketplace_id),
               orvanta::ipc::field("countryCode", &orvanta::Marketplace::country_code),
               orvanta::ipc::field("name", &orvanta::Marketplace::name),
               orvanta::ipc::field("region", &orvanta::Marketplace::region),
               orvanta::ipc::field("currency", &orvanta::Marketplace::currency),
               orvanta::ipc::field("domain", &orvanta::Marketplace::domain));

ORVANTA_RECORD(orvanta::AddStoreAuthInput,
               orvanta::ipc::field("displayName", &orvanta::AddStoreAuthInput::display_name),
               orvanta::ipc::field("region", &orvanta::AddStoreAuthInput::region),
               orvanta::ipc::field("marketplaceId", &orvanta::AddStoreAuthInput::marketplace_id),
               orvanta::ipc::field("groupId", &orvanta::AddStoreAuthInput::group_id),
               orvanta::ipc::field("currency", &orvanta::AddStoreAuthInput::currency),
               orvanta::ipc::field("lwaClientId", &orvanta::AddStoreAuthInput::lwa_client_id),
               orvanta::ipc::field("lwaClientSecret", &orvanta::AddStoreAuthInput::lwa_client_secret),
               orvanta::ipc::field("refreshToken", &orvanta::AddStoreAuthInput::refresh_token));
