/*
 * Writes and reads the product table, where store and SKU pick out one row. Writes go through a
 * single upsert whose SQL is generated once from ProductInput's columns: it inserts with the given
 * id or replaces the existing row's columns, and returns the id of the row written. Reads use the
 * Product select list, either by store and ASIN or as a store-filtered list ordered by units sold.
 */
#include "services/products.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// Defined before PRODUCT_LIST in this file, so static initialization builds it first and the list
// query never sees it empty.
std::string const SELECT_PRODUCTS = fmt::format("SELECT {} FROM product", db::select_list<Product>());

}  // namespace

store_filter::ListQuery const PRODUCT_LIST{SELECT_PRODUCTS, "units_sold DESC"};

Result<std::string> upsert_product_row(db::Connection& connection, std::string_view id, ProductInput const& input)
{
    // Values are numbered from ?2 because ?1 is the id; store_id and sku are left out of the
    // update since they are the conflict keys.
    static std::string const sql = fmt::format(
        "INSERT INTO product (id, {}, updated_at) VALUES (?1, {}, datetime('now','localtime')) "
        "ON CONFLICT(store_id, sku) DO UPDATE SET {}, updated_at = datetime('now','localtime') RETURNING id",
        db::insert_columns<ProductInput>(), db::placeholders(db::column_names<ProductInput>().size(), 2),
        db::excluded_assignments<ProductInput>({"store_id", "sku"}));
    ProductInput stored = input;
    // Filled before binding, so both the insert and the conflict update write "good" in place of a
    // missing health.
    if (!stored.listing_health) stored.listing_health = std::string(DEFAULT_LISTING_HEALTH);
    auto params = db::record_params(stored, {id});
    return db::query_one<std::string>(connection, sql, params, db::read_text0);
}

Result<std::optional<Product>> get_product_by_asin(db::Connection& connection, std::string_view store_id,
                                                   std::string_view asin)
{
    return db::query_optional<Product>(connection,
                                       fmt::format("{} WHERE store_id=?1 AND asin=?2 LIMIT 1", SELECT_PRODUCTS),
                                       {store_id, asin}, read_product_row);
}

Result<std::string> save_product(db::Connection& connection, ProductInput const& input)
{
    // Blank store or SKU is rejected before the write, since they form the conflict key.
    if (text::is_blank(input.sku) || text::is_blank(input.store_id))
        return fail(AppError::invalid_input("store_id / sku 不能为空"));
    // The row of that store and SKU keeps its own id; a fresh one is used only
    // when the write inserts, and the answer names the row actually written.
    return upsert_product_row(connection, new_uuid(), input);
}

Result<Product> find_product(db::Connection& connection, std::string_view store_id, std::string_view asin)
{
    // Unlike get_product_by_asin, an absent product becomes NotFound naming the ASIN.
    auto product = TRY(get_product_by_asin(connection, store_id, asin));
    if (!product) return fail(AppError::not_found(fmt::format("商品 {} 不存在", asin)));
    return std::move(*product);
}

db::Rows<Product> query_products(db::Connection& connection, std::optional<std::string> store_id)
{
    return store_filter::rows<Product>(connection, PRODUCT_LIST, {std::move(store_id), std::nullopt}, read_product_row);
}

Result<Product> read_product_row(db::Row const& row) { return db::read_record<Product>(row); }

}  // namespace orvanta
