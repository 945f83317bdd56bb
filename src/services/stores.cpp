#include "services/stores.hpp"

#include <fmt/core.h>

#include "ipc/json.hpp"
#include "services/workflow.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// The joined store query: live stores with a marketplace and a seller
// account; a soft-deleted group shows as no group name.
constexpr std::string_view STORE_BASE_QUERY =
    "SELECT s.id, s.seller_id, s.marketplace_id, s.group_id, s.display_name, s.currency, s.status, "
    "s.sort_order, s.created_at, s.updated_at, s.deleted_at, m.country_code, m.name AS marketplace_name, "
    "m.region, g.name AS group_name, sel.name AS seller_name "
    "FROM store s "
    "JOIN marketplace m ON m.marketplace_id = s.marketplace_id "
    "LEFT JOIN store_group g ON g.id = s.group_id AND g.deleted_at IS NULL "
    "JOIN seller_account sel ON sel.id = s.seller_id "
    "WHERE s.deleted_at IS NULL";

constexpr std::string_view STORE_ORDER = " ORDER BY s.sort_order, s.created_at";

constexpr std::string_view STORE_NOT_FOUND = "店铺 '{}' 不存在";
constexpr std::string_view GROUP_NOT_FOUND = "分组 '{}' 不存在";

Result<void> require_text(std::string_view value, std::string_view message)
{
    if (text::is_blank(value)) return fail(AppError::invalid_input(std::string(message)));
    return {};
}

}  // namespace

Result<Store> read_store_row(db::Row const& row)
{
    return Store{
        .id = TRY(row.text(0)),
        .seller_id = TRY(row.text(1)),
        .marketplace_id = TRY(row.text(2)),
        .group_id = TRY(row.opt_text(3)),
        .display_name = TRY(row.text(4)),
        .currency = TRY(row.text(5)),
        .status = TRY(row.text(6)),
        .sort_order = TRY(row.integer(7)),
        .created_at = TRY(row.text(8)),
        .updated_at = TRY(row.text(9)),
        .deleted_at = TRY(row.opt_text(10)),
        .country_code = TRY(row.text(11)),
        .marketplace_name = TRY(row.text(12)),
        .region = TRY(row.text(13)),
        .group_name = TRY(row.opt_text(14)),
        .seller_name = TRY(row.text(15)),
    };
}

Result<StoreGroup> read_store_group_row(db::Row const& row)
{
    return StoreGroup{
        .id = TRY(row.text(0)),
        .name = TRY(row.text(1)),
        .color = TRY(row.opt_text(2)),
        .sort_order = TRY(row.integer(3)),
        .created_at = TRY(row.text(4)),
        .updated_at = TRY(row.text(5)),
        .deleted_at = TRY(row.opt_text(6)),
    };
}

Result<Marketplace> read_marketplace_row(db::Row const& row)
{
    return Marketplace{
        .marketplace_id = TRY(row.text(0)),
        .country_code = TRY(row.text(1)),
        .name = TRY(row.text(2)),
        .region = TRY(row.text(3)),
        .currency = TRY(row.text(4)),
        .domain = TRY(row.text(5)),
    };
}

std::string live_stores_sql() { return fmt::format("{}{}", STORE_BASE_QUERY, STORE_ORDER); }

Result<std::vector<Store>> query_stores(db::Connection& connection, std::optional<std::string> const& group_id)
{
    if (group_id) {
        return db::query<Store>(connection, fmt::format("{} AND s.group_id = ?1{}", STORE_BASE_QUERY, STORE_ORDER),
                                {*group_id}, read_store_row);
    }
    return db::query<Store>(connection, live_stores_sql(), {}, read_store_row);
}

Result<std::optional<Store>> query_store(db::Connection& connection, std::string_view id)
{
    return db::query_optional<Store>(connection, fmt::format("{} AND s.id = ?1", STORE_BASE_QUERY), {id},
                                     read_store_row);
}

Result<void> validate_store_input(StoreInput const& input)
{
    TRY_VOID(require_text(input.display_name, "店铺名称不能为空"));
    TRY_VOID(require_text(input.seller_id, "卖家账户不能为空"));
    TRY_VOID(require_text(input.marketplace_id, "站点不能为空"));
    return {};
}

Result<void> insert_store(db::Connection& connection, std::string_view id, StoreInput const& input)
{
    TRY_VOID(db::execute(connection,
                         "INSERT INTO store (id, seller_id, marketplace_id, group_id, display_name, currency, status, "
                         "sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                         {id, input.seller_id, input.marketplace_id, db::opt(input.group_id), input.display_name,
                          input.currency, input.status.value_or("active"), input.sort_order.value_or(0)}));
    return {};
}

Result<void> update_store(db::Connection& connection, std::string_view id, StoreInput const& input)
{
    auto changed =
        TRY(db::execute(connection,
                        "UPDATE store SET seller_id = ?2, marketplace_id = ?3, group_id = ?4, "
                        "display_name = ?5, currency = ?6, status = ?7, sort_order = ?8, "
                        "updated_at = datetime('now','localtime') WHERE id = ?1 AND deleted_at IS NULL",
                        {id, input.seller_id, input.marketplace_id, db::opt(input.group_id), input.display_name,
                         input.currency, input.status.value_or("active"), input.sort_order.value_or(0)}));
    return workflow::require_changed(changed, STORE_NOT_FOUND, id);
}

Result<void> soft_delete_store(db::Connection& connection, std::string_view id)
{
    auto changed = TRY(db::execute(connection,
                                   "UPDATE store SET deleted_at = datetime('now','localtime') "
                                   "WHERE id = ?1 AND deleted_at IS NULL",
                                   {id}));
    return workflow::require_changed(changed, STORE_NOT_FOUND, id);
}

Result<void> insert_seller_account(db::Connection& connection, SellerAccountRow const& account)
{
    TRY_VOID(db::execute(
        connection,
        "INSERT INTO seller_account (id, name, region, lwa_app_id, refresh_token_ref) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        {account.id, account.name, account.region, db::opt(account.lwa_app_id), account.refresh_token_ref}));
    return {};
}

Result<std::vector<StoreGroup>> query_store_groups(db::Connection& connection)
{
    return db::query<StoreGroup>(connection,
                                 "SELECT id, name, color, sort_order, created_at, updated_at, deleted_at "
                                 "FROM store_group WHERE deleted_at IS NULL ORDER BY sort_order, created_at",
                                 {}, read_store_group_row);
}

Result<void> validate_store_group_input(StoreGroupInput const& input)
{
    return require_text(input.name, "分组名称不能为空");
}

Result<void> insert_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input)
{
    TRY_VOID(db::execute(connection, "INSERT INTO store_group (id, name, color, sort_order) VALUES (?1, ?2, ?3, ?4)",
                         {id, input.name, db::opt(input.color), input.sort_order.value_or(0)}));
    return {};
}

Result<void> update_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input)
{
    auto changed = TRY(db::execute(connection,
                                   "UPDATE store_group SET name = ?2, color = ?3, sort_order = ?4, "
                                   "updated_at = datetime('now','localtime') WHERE id = ?1 AND deleted_at IS NULL",
                                   {id, input.name, db::opt(input.color), input.sort_order.value_or(0)}));
    return workflow::require_changed(changed, GROUP_NOT_FOUND, id);
}

Result<void> soft_delete_store_group(db::Connection& connection, std::string_view id)
{
    auto changed = TRY(db::execute(connection,
                                   "UPDATE store_group SET deleted_at = datetime('now','localtime') "
                                   "WHERE id = ?1 AND deleted_at IS NULL",
                                   {id}));
    return workflow::require_changed(changed, GROUP_NOT_FOUND, id);
}

Result<std::vector<Marketplace>> query_marketplaces(db::Connection& connection)
{
    return db::query<Marketplace>(connection,
                                  "SELECT marketplace_id, country_code, name, region, currency, domain "
                                  "FROM marketplace ORDER BY region, country_code",
                                  {}, read_marketplace_row);
}

Result<void> validate_store_auth_input(AddStoreAuthInput const& input)
{
    TRY_VOID(require_text(input.display_name, "店铺名称不能为空"));
    TRY_VOID(require_text(input.refresh_token, "refresh token 不能为空"));
    TRY_VOID(require_text(input.marketplace_id, "站点不能为空"));
    return {};
}

std::string store_credentials_json(AddStoreAuthInput const& input)
{
    ipc::Json credentials = ipc::Json::object();
    credentials["clientSecret"] = input.lwa_client_secret;
    credentials["refreshToken"] = input.refresh_token;
    return credentials.dump();
}

}  // namespace orvanta
