/*
 * Builds and runs the SQL for stores, store groups, marketplaces and seller accounts. Store reads
 * share one joined query that adds marketplace, group and seller names. Its live variant ends in a
 * deleted_at test that later clauses extend with AND. Inserts and updates fill defaults on a copy
 * of the input, bind the row id at ?1 and the record's columns after it. Updates and soft deletes
 * pass their change count to workflow::require_changed with a not-found message. SQL text that
 * depends only on the record layout is formatted once into function-local statics.
 */
#include "services/stores.hpp"

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/workflow.hpp"
#include "ipc/json.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// The joined store query: stores with a marketplace and a seller account; a
// soft-deleted group shows as no group name.
std::string const& store_join_query()
{
    // The inner joins drop any store whose marketplace or seller account row is missing. The group
    // join is LEFT, so a store without a live group still appears, with a null group name.
    static std::string const sql = fmt::format("SELECT {} FROM store s "
                                               "JOIN marketplace m ON m.marketplace_id = s.marketplace_id "
                                               "LEFT JOIN store_group g ON g.id = s.group_id AND g.deleted_at IS NULL "
                                               "JOIN seller_account sel ON sel.id = s.seller_id",
                                               db::select_list<Store>("s"));
    return sql;
}

// The same of live stores only.
std::string const& store_base_query()
{
    // Ends in a WHERE clause so callers can append AND conditions, as query_stores and query_store
    // do.
    static std::string const sql = fmt::format("{} WHERE s.deleted_at IS NULL", store_join_query());
    return sql;
}

// The leading space is needed because this is appended directly after a condition.
constexpr std::string_view STORE_ORDER = " ORDER BY s.sort_order, s.created_at";

// The {} is the id, passed alongside this text to workflow::require_changed.
constexpr std::string_view STORE_NOT_FOUND = "店铺 '{}' 不存在";
constexpr std::string_view GROUP_NOT_FOUND = "分组 '{}' 不存在";

// A store as written: absent status is "active", absent sort order 0.
StoreInput stored_store(StoreInput const& input)
{
    StoreInput stored = input;
    // Only absent values are filled, so an explicit status or a sort order of 0 is kept, and the
    // caller's input stays unchanged.
    if (!stored.status) stored.status = "active";
    if (!stored.sort_order) stored.sort_order = 0;
    return stored;
}

StoreGroupInput stored_group(StoreGroupInput const& input)
{
    StoreGroupInput stored = input;
    if (!stored.sort_order) stored.sort_order = 0;
    return stored;
}

// The row's id (?1) followed by the record's values.
template <typename T>
std::vector<db::Param> id_and_record(std::string_view id, T const& record)
{
    auto params = db::record_params(record);
    // The id goes first so it binds to ?1, matching the ?2-onward numbering of the insert and
    // update statements.
    params.insert(params.begin(), id);
    return params;
}

Result<void> require_text(std::string_view value, std::string_view message)
{
    // Text that text::is_blank rejects fails as InvalidInput with the given message.
    if (text::is_blank(value)) return fail(AppError::invalid_input(std::string(message)));
    return {};
}

}  // namespace

Result<Store> read_store_row(db::Row const& row) { return db::read_record<Store>(row); }

Result<StoreGroup> read_store_group_row(db::Row const& row) { return db::read_record<StoreGroup>(row); }

Result<Marketplace> read_marketplace_row(db::Row const& row) { return db::read_record<Marketplace>(row); }

// The whole statement for the most common list: live stores of every group.
std::string live_stores_sql() { return fmt::format("{}{}", store_base_query(), STORE_ORDER); }

Result<std::vector<Store>> query_stores(db::Connection& connection, std::optional<std::string> const& group_id,
                                        StoreLife life)
{
    if (life == StoreLife::Live && !group_id)
        return db::query<Store>(connection, live_stores_sql(), {}, read_store_row);
    // The 1 = 1 gives appended AND clauses something to follow when deleted stores are included.
    // For example, group "g1" with AlsoDeleted gives the join query, WHERE 1 = 1 AND s.group_id =
    // ?1, then the ordering.
    std::string sql = life == StoreLife::Live ? store_base_query() : fmt::format("{} WHERE 1 = 1", store_join_query());
    std::vector<db::Param> params;
    if (group_id) {
        sql += " AND s.group_id = ?1";
        params.emplace_back(*group_id);
    }
    sql += STORE_ORDER;
    return db::query<Store>(connection, sql, params, read_store_row);
}

Result<std::optional<Store>> query_store(db::Connection& connection, std::string_view id)
{
    // Only live stores match, so a soft-deleted id answers absent rather than an error.
    return db::query_optional<Store>(connection, fmt::format("{} AND s.id = ?1", store_base_query()), {id},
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
    // One placeholder per StoreInput column, numbered from ?2, after the id at ?1.
    static std::string const sql =
        fmt::format("INSERT INTO store (id, {}) VALUES (?1, {})", db::insert_columns<StoreInput>(),
                    db::placeholders(db::column_names<StoreInput>().size(), 2));
    auto const stored = stored_store(input);
    TRY_VOID(db::execute(connection, sql, id_and_record(id, stored)));
    return {};
}

Result<void> update_store(db::Connection& connection, std::string_view id, StoreInput const& input)
{
    // Every input column is written, so an absent status or sort order resets to "active" or 0
    // rather than keeping the stored value. Soft-deleted stores are not touched.
    static std::string const sql = fmt::format(
        "UPDATE store SET {}, updated_at = datetime('now','localtime') WHERE id = ?1 AND deleted_at IS NULL",
        db::assignments<StoreInput>(2));
    auto const stored = stored_store(input);
    auto changed = TRY(db::execute(connection, sql, id_and_record(id, stored)));
    // An unknown or soft-deleted id changes no row, and that count goes to require_changed with
    // the store message.
    return workflow::require_changed(changed, STORE_NOT_FOUND, id);
}

Result<void> soft_delete_store(db::Connection& connection, std::string_view id)
{
    // Only deleted_at is stamped and the row stays. A second delete matches no row.
    auto changed = TRY(db::execute(connection,
                                   "UPDATE store SET deleted_at = datetime('now','localtime') "
                                   "WHERE id = ?1 AND deleted_at IS NULL",
                                   {id}));
    return workflow::require_changed(changed, STORE_NOT_FOUND, id);
}

Result<void> insert_seller_account(db::Connection& connection, SellerAccountRow const& account)
{
    // Bound positionally ?1 to ?5; refresh_token_ref is the sealed VaultText as given.
    TRY_VOID(db::execute(
        connection,
        "INSERT INTO seller_account (id, name, region, lwa_app_id, refresh_token_ref) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        {account.id, account.name, account.region, db::opt(account.lwa_app_id), account.refresh_token_ref}));
    return {};
}

Result<std::vector<StoreGroup>> query_store_groups(db::Connection& connection)
{
    // Only live groups, ordered like stores by sort order and then creation time.
    static std::string const sql =
        fmt::format("SELECT {} FROM store_group WHERE deleted_at IS NULL ORDER BY sort_order, created_at",
                    db::select_list<StoreGroup>());
    return db::query<StoreGroup>(connection, sql, {}, read_store_group_row);
}

Result<void> validate_store_group_input(StoreGroupInput const& input)
{
    return require_text(input.name, "分组名称不能为空");
}

Result<void> insert_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input)
{
    static std::string const sql =
        fmt::format("INSERT INTO store_group (id, {}) VALUES (?1, {})", db::insert_columns<StoreGroupInput>(),
                    db::placeholders(db::column_names<StoreGroupInput>().size(), 2));
    // For groups only sort_order gets a default; color may stay absent.
    auto const stored = stored_group(input);
    TRY_VOID(db::execute(connection, sql, id_and_record(id, stored)));
    return {};
}

Result<void> update_store_group(db::Connection& connection, std::string_view id, StoreGroupInput const& input)
{
    // As with stores, an absent sort order resets the stored one to 0.
    static std::string const sql = fmt::format(
        "UPDATE store_group SET {}, updated_at = datetime('now','localtime') WHERE id = ?1 AND deleted_at IS NULL",
        db::assignments<StoreGroupInput>(2));
    auto const stored = stored_group(input);
    auto changed = TRY(db::execute(connection, sql, id_and_record(id, stored)));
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
    // Marketplaces have no deleted_at filter and are ordered by region, then country code.
    static std::string const sql =
        fmt::format("SELECT {} FROM marketplace ORDER BY region, country_code", db::select_list<Marketplace>());
    return db::query<Marketplace>(connection, sql, {}, read_marketplace_row);
}

Result<void> validate_store_auth_input(AddStoreAuthInput const& input)
{
    // Only the name, refresh token and marketplace must be non-blank; the client id, client
    // secret, region and currency are not checked.
    TRY_VOID(require_text(input.display_name, "店铺名称不能为空"));
    TRY_VOID(require_text(input.refresh_token, "refresh token 不能为空"));
    TRY_VOID(require_text(input.marketplace_id, "站点不能为空"));
    return {};
}

std::string store_credentials_json(AddStoreAuthInput const& input)
{
    // Only the client secret and refresh token go into this object; the client id is not part of
    // it.
    ipc::Json credentials = ipc::Json::object();
    credentials["clientSecret"] = input.lwa_client_secret;
    credentials["refreshToken"] = input.refresh_token;
    return credentials.dump();
}

}  // namespace orvanta
